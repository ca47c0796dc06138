/*
 * Builds and runs the SQL that stores, lists, totals and loads time entries. The list and the
 * single load share one SELECT head and one by-name row reader, whose fields follow the name table
 * below. The list and the totals pass through one filter builder, so the same filter picks the
 * same entries for both, and only the list adds order and paging. Rate and service come from the
 * shared SQL expressions, which look up project and employee themselves. Inserts and updates turn
 * database errors into refusals, while the single load answers any failure as not found.
 */
#include "repositories/projects/time_entry_rows.hpp"

#include <optional>
#include <string_view>
#include <utility>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "repositories/projects/time_rate.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/column.hpp"
#include "repositories/rows/paging.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/sales/customer_name_sql.hpp"

namespace qv::repo {

namespace {

// The order here is the order in which read_time_entry_row takes its fields: cols[0] is the index
// of "id", cols[20] that of "billing_service_id". A name added, dropped or moved here needs the
// same change there, or later fields read the wrong columns. The column order of the table itself
// does not matter.
constexpr std::string_view kTimeEntryRowNames[] = {
    "id",           "project_id",  "customer_id", "employee_id", "entry_date",
    "start_time",   "end_time",    "duration_minutes", "description", "is_billable",
    "is_billed",    "hourly_rate", "invoice_id",  "invoice_line_item_id", "created_at",
    "updated_at",   "project_name", "customer_name", "employee_name", "billing_rate",
    "billing_service_id",
};

// Left joins keep entries that have no project, customer or employee; their names come back NULL.
// The closing WHERE 1=1 lets callers append conditions that begin with " AND". The rate and
// service subqueries use the aliases pe, pr and em, so they do not clash with p, c and e here.
std::string time_entry_query_head() {
    std::string sql = "SELECT t.*, p.name as project_name, ";
    sql += kTimeEntryRateSql;
    sql += " as billing_rate, ";
    sql += kTimeEntryServiceSql;
    sql += " as billing_service_id, ";
    sql += kCustomerDisplayNameSql;
    sql +=
        " as customer_name, e.first_name || ' ' || e.last_name as employee_name FROM time_entries t "
        "LEFT JOIN projects p ON p.id = t.project_id LEFT JOIN customers c ON c.id = t.customer_id "
        "LEFT JOIN employees e ON e.id = t.employee_id WHERE 1=1";
    return sql;
}

// `head` followed by the filter's conditions, their values bound in order.
rows::BuiltQuery time_entry_query(std::string_view head, const models::TimeEntryFilter& filter) {
    rows::BuiltQuery q(head);
    TimeEntryClause clause = time_entry_filter_clause(filter);
    // The clause numbers its placeholders from ?1, so these have to be the first values the query
    // binds; a head with a placeholder of its own would shift them.
    for (auto& v : clause.values) q.bind_next(std::move(v));
    q.append(clause.text);
    return q;
}

// Read by position: the three columns must stay in the order that time_entry_totals selects them.
DbResult<models::TimeEntryTotals> read_time_entry_totals_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::TimeEntryTotals t;
    t.count = r.integer(0);
    t.total_minutes = r.integer(1);
    t.total_amount = r.real(2);
    return r.finish(t);
}

// A write's outcome; a failure on a missing row is worded.
Status time_entry_write(DbResult<std::int64_t> r) {
    // The number of changed rows is dropped here, which is why an update that matches no row still
    // succeeds.
    if (!r) return fail(db::write_refusal(r.error()));
    return {};
}

}  // namespace

DbResult<models::TimeEntry> read_time_entry_row(const db::Stmt& st, rows::ColumnLookup& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    models::TimeEntry e;
    // Walks the name table one step per field; each step is its own statement, so the order of
    // reading is fixed.
    std::size_t i = 0;
    e.id = r.integer(cols[i++]);
    e.project_id = r.opt_integer(cols[i++]);
    e.customer_id = r.opt_integer(cols[i++]);
    e.employee_id = r.opt_integer(cols[i++]);
    e.entry_date = r.text(cols[i++]);
    e.start_time = r.opt_text(cols[i++]);
    e.end_time = r.opt_text(cols[i++]);
    e.duration_minutes = r.int32(cols[i++]);
    e.description = r.opt_text(cols[i++]);
    e.is_billable = r.int32_is_one(cols[i++]);
    e.is_billed = r.int32_is_one(cols[i++]);
    e.hourly_rate = r.opt_real(cols[i++]);
    e.invoice_id = r.opt_integer(cols[i++]);
    e.invoice_line_item_id = r.opt_integer(cols[i++]);
    e.created_at = r.opt_text(cols[i++]);
    e.updated_at = r.opt_text(cols[i++]);
    e.project_name = r.opt_text(cols[i++]);
    e.customer_name = r.opt_text(cols[i++]);
    e.employee_name = r.opt_text(cols[i++]);
    // Never NULL, since the rate expression ends in 0. It differs from hourly_rate, the entry's
    // own stored rate: with no own rate, 80 on the assignment and 100 on the project, hourly_rate
    // is none and billing_rate is 80.
    e.billing_rate = r.real(cols[i++]);
    e.billing_service_id = r.lenient_opt_integer(cols[i++]);
    return r.finish(std::move(e));
}

TimeEntryClause time_entry_filter_clause(const models::TimeEntryFilter& f) {
    TimeEntryClause out;
    // The value is stored before the number is written, so the new size is the placeholder's
    // number. Customer 7 and billable true give " AND t.customer_id = ?1 AND t.is_billable = ?2"
    // with the values 7 and 1.
    auto add = [&out](std::string_view text, rows::BuiltQuery::Value v) {
        out.values.push_back(std::move(v));
        out.text += text;
        out.text += std::to_string(out.values.size());
    };
    if (f.project_id) add(" AND t.project_id = ?", *f.project_id);
    if (f.customer_id) add(" AND t.customer_id = ?", *f.customer_id);
    if (f.employee_id) add(" AND t.employee_id = ?", *f.employee_id);
    if (f.date_from) add(" AND t.entry_date >= ?", *f.date_from);
    if (f.date_to) add(" AND t.entry_date <= ?", *f.date_to);
    // Tests whether the flag is set, not its value: false asks for entries stored as 0, and only
    // an unset flag leaves the condition out.
    if (f.is_billable) add(" AND t.is_billable = ?", std::int64_t{*f.is_billable ? 1 : 0});
    if (f.is_billed) add(" AND t.is_billed = ?", std::int64_t{*f.is_billed ? 1 : 0});
    return out;
}

Result<std::vector<models::TimeEntry>> list_time_entries(db::Connection& conn, const models::TimeEntryFilter& filter) {
    rows::BuiltQuery q = time_entry_query(time_entry_query_head(), filter);
    // The id settles ties within a day, so entries of the same date keep one order from page to
    // page.
    q.append(" ORDER BY t.entry_date DESC, t.id DESC");
    q.append(rows::pagination_clause(std::optional<std::int64_t>(filter.page),
                                     std::optional<std::int64_t>(filter.per_page)));
    rows::ColumnLookup cols(kTimeEntryRowNames);
    return rows::mapped(q.query_all(conn, rows::with_row_version([&](db::Stmt& st) { return read_time_entry_row(st, cols); })));
}

Result<models::TimeEntryTotals> time_entry_totals(db::Connection& conn, const models::TimeEntryFilter& filter) {
    // Dividing by 60.0 keeps fractions of an hour: 90 minutes at 80 count as 120, where
    // whole-number division would give 80. SUM over no rows is NULL, hence the outer COALESCE. No
    // joins are needed, because the rate expression and the filter refer only to t.
    std::string head = "SELECT COUNT(*), COALESCE(SUM(t.duration_minutes), 0), COALESCE(SUM(t.duration_minutes / 60.0 * ";
    head += kTimeEntryRateSql;
    head += "), 0) FROM time_entries t WHERE 1=1";
    rows::BuiltQuery q = time_entry_query(head, filter);
    auto rows_read = q.query_all(conn, read_time_entry_totals_row);
    if (!rows_read) return fail(AppError::from_sqlite(rows_read.error()));
    if (rows_read->empty()) return models::TimeEntryTotals{};
    return rows_read->front();
}

Result<models::TimeEntry> load_time_entry(db::Connection& conn, std::int64_t id) {
    rows::ColumnLookup cols(kTimeEntryRowNames);
    auto row = conn.query_optional(time_entry_query_head() + " AND t.id = ?1",
                                   rows::with_row_version([&](db::Stmt& st) { return read_time_entry_row(st, cols); }), id);
    if (!row || !*row) return fail(AppError::not_found("Time entry " + std::to_string(id) + " not found"));
    return std::move(**row);
}

Result<std::int64_t> insert_time_entry(db::Connection& conn, const models::TimeEntry& e) {
    auto r = conn.execute(
        "INSERT INTO time_entries (project_id, customer_id, employee_id, entry_date, start_time, end_time, "
        "duration_minutes, description, is_billable, is_billed, hourly_rate) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
        e.project_id, e.customer_id, e.employee_id, e.entry_date, e.start_time, e.end_time, e.duration_minutes,
        e.description, e.is_billable ? 1 : 0, e.is_billed ? 1 : 0, e.hourly_rate);
    if (!r) return fail(db::write_refusal(r.error()));
    // Belongs to the connection, not to the statement, so it must be read before anything else
    // inserts on this connection.
    return conn.last_insert_rowid();
}

Status update_time_entry_row(db::Connection& conn, const models::TimeEntry& e) {
    if (!e.id) return fail(AppError::validation("Time entry ID required"));
    // Overwrites all eleven columns, so the caller passes the complete entry and not just the
    // changed fields.
    return time_entry_write(conn.execute(
        "UPDATE time_entries SET project_id = ?1, customer_id = ?2, employee_id = ?3, entry_date = ?4, "
        "start_time = ?5, end_time = ?6, duration_minutes = ?7, description = ?8, is_billable = ?9, "
        "is_billed = ?10, hourly_rate = ?11, updated_at = datetime('now') WHERE id = ?12",
        e.project_id, e.customer_id, e.employee_id, e.entry_date, e.start_time, e.end_time, e.duration_minutes,
        e.description, e.is_billable ? 1 : 0, e.is_billed ? 1 : 0, e.hourly_rate, *e.id));
}

Status delete_time_entry_row(db::Connection& conn, std::int64_t id) {
    return rows::written(conn.execute("DELETE FROM time_entries WHERE id = ?1", id));
}

}  // namespace qv::repo
