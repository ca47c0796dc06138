/*
 * Stores recurring invoice schedules and reads them back in two shapes: a short list entry read by
 * position, and the full record read by name. Loading one schedule and selecting the due ones
 * share a SELECT and the by-name reader, while the list has its own statement and reader. A
 * schedule is inserted without a last run date, is picked by the due selection once its next run
 * date arrives, and has both dates moved on by set_recurring_run_dates.
 */
#include "repositories/sales/recurring_invoice_rows.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/column.hpp"
#include "repositories/rows/recurrence.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/sales/customer_name_sql.hpp"

namespace qv::repo {

namespace {

// read_recurring_invoice_row uses these by bare index, 0 for frequency up to 13 for customer_name.
// A new name belongs at the end, or every index after it must change too.
constexpr std::string_view kRecurringInvoiceColNames[] = {
    "frequency", "id", "customer_id", "interval_count", "start_date", "end_date", "next_run_date", "last_run_date", "template_data", "auto_send", "is_active", "created_at", "updated_at", "customer_name",
};

// The result columns are found by name, so ri.* may gain or reorder columns without harm. The
// customer_name alias is needed by the by-name reader, and the inner join drops a schedule whose
// customer row is missing.
std::string recurring_schedule_select_sql() {
    return "SELECT ri.*, " + std::string(kCustomerDisplayNameSql) +
           " AS customer_name FROM recurring_invoices ri JOIN customers c ON c.id = ri.customer_id";
}

}  // namespace

// The positions are those of the SELECT in fetch_recurring_invoices, and the two must be changed
// together.
DbResult<models::RecurringInvoiceListEntry> read_recurring_invoice_list_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::RecurringInvoiceListEntry e;
    const std::string frequency = r.text(3);
    e.id = r.integer(0);
    e.customer_id = r.integer(1);
    e.customer_name = r.opt_text(2).value_or(std::string());
    e.frequency = rows::parse_recurrence_frequency(frequency);
    e.interval_count = r.int32(4);
    e.next_run_date = r.text(5);
    e.last_run_date = r.opt_text(6);
    e.auto_send = r.int32_is_one(7);
    e.is_active = r.int32_is_one(8);
    return r.finish(std::move(e));
}

DbResult<models::RecurringInvoice> read_recurring_invoice_row(const db::Stmt& st, rows::ColumnLookup& cols) {
    rows::RowReader r(st);
    // The positions must be resolved before the first cols[...] below, since those give the reader
    // its column numbers.
    cols.resolve(st);
    models::RecurringInvoice ri;
    const std::string frequency = r.text(cols[0]);
    ri.id = r.integer(cols[1]);
    ri.customer_id = r.integer(cols[2]);
    ri.frequency = rows::parse_recurrence_frequency(frequency);
    ri.interval_count = r.int32(cols[3]);
    ri.start_date = r.text(cols[4]);
    ri.end_date = r.opt_text(cols[5]);
    ri.next_run_date = r.text(cols[6]);
    ri.last_run_date = r.opt_text(cols[7]);
    ri.template_data = r.text(cols[8]);
    ri.auto_send = r.int32_is_one(cols[9]);
    ri.is_active = r.int32_is_one(cols[10]);
    ri.created_at = r.opt_text(cols[11]);
    ri.updated_at = r.opt_text(cols[12]);
    ri.customer_name = r.opt_text(cols[13]);
    return r.finish(std::move(ri));
}

Result<models::RecurringInvoice> load_recurring_invoice(db::Connection& conn, std::int64_t id) {
    const std::string not_found = "Recurring invoice " + std::to_string(id) + " not found";
    rows::ColumnLookup cols(kRecurringInvoiceColNames);
    // The lookup is captured by reference, so it has to stay alive until the query below has run.
    const auto read =
        rows::with_row_version([&cols](const db::Stmt& st) { return read_recurring_invoice_row(st, cols); });
    // A row that is missing is NotFound; one that cannot be read stays a database error.
    return rows::found_or(conn.query_optional(recurring_schedule_select_sql() + " WHERE ri.id = ?1", read, id),
                          not_found);
}

Result<std::vector<models::RecurringInvoiceListEntry>> fetch_recurring_invoices(
    db::Connection& conn, const models::RecurringInvoiceFilter& filter, std::string_view today) {
    // The statement names all three parameters whatever the filter holds (a
    // null one is no condition): SQLite refuses a binding past the highest
    // parameter a statement names, so a text that left ?3 out failed every
    // list but the due one.
    const std::string sql = "SELECT ri.id, ri.customer_id, " + std::string(kCustomerDisplayNameSql) +
                            ", ri.frequency, ri.interval_count, ri.next_run_date, ri.last_run_date, ri.auto_send, "
                            "ri.is_active FROM recurring_invoices ri JOIN customers c ON c.id = ri.customer_id "
                            "WHERE (?1 IS NULL OR ri.customer_id = ?1) AND (?2 IS NULL OR ri.is_active = ?2) "
                            "AND (?3 IS NULL OR ri.next_run_date <= ?3) ORDER BY ri.next_run_date ASC";
    // Left empty, it is bound as NULL and the list holds both kinds; otherwise true becomes 1 and
    // false becomes 0, to compare with the stored column.
    std::optional<std::int64_t> active;
    if (filter.is_active) active = *filter.is_active ? 1 : 0;
    std::optional<std::string_view> due_by;
    // An absent due_only counts as false. This test looks at the next run date alone, so the due
    // list can show inactive or ended schedules that select_due_recurring_invoices passes over.
    if (filter.due_only.value_or(false)) due_by = today;
    return rows::mapped(conn.query_all(sql, read_recurring_invoice_list_row, filter.customer_id, active, due_by));
}

Result<std::vector<models::RecurringInvoice>> select_due_recurring_invoices(db::Connection& conn,
                                                                           std::string_view today) {
    rows::ColumnLookup cols(kRecurringInvoiceColNames);
    // Dates are compared as text, which matches calendar order only because year, month and day
    // are zero-padded and in that order. Both bounds include today: a schedule that ends today
    // still runs today. ?1 appears three times but is bound once.
    return rows::mapped(conn.query_all(recurring_schedule_select_sql() +
                                           " WHERE ri.is_active = 1 AND ri.next_run_date <= ?1 AND "
                                           "(ri.end_date IS NULL OR ri.end_date >= ?1) ORDER BY ri.next_run_date ASC",
                                       [&cols](const db::Stmt& st) { return read_recurring_invoice_row(st, cols); },
                                       today));
}

// r.id is not read; the database assigns the id. The frequency is stored as its word, which the
// readers parse back.
Result<std::int64_t> insert_recurring_invoice(db::Connection& conn, const models::RecurringInvoice& r) {
    if (auto w = rows::written(conn.execute(
            "INSERT INTO recurring_invoices (customer_id, frequency, interval_count, start_date, end_date, "
            "next_run_date, template_data, auto_send, is_active) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
            r.customer_id, models::recurring_frequency_word(r.frequency), r.interval_count, r.start_date, r.end_date,
            r.next_run_date, r.template_data, r.auto_send, r.is_active));
        !w)
        return fail(w.error());
    // Has to be read before anything else is inserted on this connection, as it reports the
    // connection's latest insert.
    return conn.last_insert_rowid();
}

Status update_recurring_invoice_row(db::Connection& conn, const models::RecurringInvoice& r) {
    // The id is optional in the record, so this test must come before it is dereferenced below. An
    // id that is present but matches no row is left to written_one.
    if (!r.id) return fail(AppError::validation("Recurring invoice ID required"));
    return rows::written_one(
        conn.execute("UPDATE recurring_invoices SET customer_id = ?1, frequency = ?2, interval_count = ?3, "
                     "start_date = ?4, end_date = ?5, next_run_date = ?6, template_data = ?7, auto_send = ?8, "
                     "is_active = ?9, updated_at = datetime('now') WHERE id = ?10",
                     r.customer_id, models::recurring_frequency_word(r.frequency), r.interval_count, r.start_date,
                     r.end_date, r.next_run_date, r.template_data, r.auto_send, r.is_active, *r.id),
        "Recurring invoice", *r.id);
}

// Touches neither is_active nor end_date. A schedule whose next run is moved past its end date
// therefore stays active, and only the end date test in select_due_recurring_invoices keeps it
// from running again.
Status set_recurring_run_dates(db::Connection& conn, std::int64_t id, std::string_view last_run,
                               std::string_view next_run) {
    return rows::written(conn.execute("UPDATE recurring_invoices SET last_run_date = ?1, next_run_date = ?2, "
                                      "updated_at = datetime('now') WHERE id = ?3",
                                      last_run, next_run, id));
}

Status delete_recurring_invoice_row(db::Connection& conn, std::int64_t id) {
    // A DELETE that matches no row succeeds in SQLite, so the row is looked up first to report an
    // unknown id. The caller's hold on the connection keeps the two steps together.
    if (auto r = db::require_row(conn, "recurring_invoices", id, "Recurring invoice"); !r) return r;
    return rows::written(conn.execute("DELETE FROM recurring_invoices WHERE id = ?1", id));
}

}  // namespace qv::repo
