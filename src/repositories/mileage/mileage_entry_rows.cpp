/*
 * Stores mileage trips and reports on them. Full trips come from one shared joined SELECT, to
 * which the list adds optional filters and paging and the load an id test. Summaries aggregate in
 * SQL, either over the whole selection or per project, customer or vehicle, the grouped text being
 * put together from a head, the numbered filters and a tail. Writes are single statements that
 * leave any transaction to the caller.
 */
#include "repositories/mileage/mileage_entry_rows.hpp"

#include <string_view>
#include <utility>
#include <variant>

#include "db/connection.hpp"
#include "repositories/mileage/mileage_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/paging.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/sales/customer_name_sql.hpp"

namespace qv::repo {

namespace {

// Ends before any WHERE, so callers append their own with a leading space. The joins are LEFT
// joins because vehicle, customer, project and account may be unset; an inner join would hide such
// trips.
std::string mileage_trip_select() {
    std::string sql =
        "SELECT m.id, m.entry_date, m.starting_location, m.ending_location, m.distance, m.purpose, m.vehicle_id, "
        "m.is_billable, m.customer_id, m.project_id, m.expense_account_id, m.rate_per_mile, m.total_amount, "
        "m.status, m.notes, m.created_at, m.updated_at, v.name as vehicle_name, ";
    // The shared customer name expression is spliced in as a column; customers is joined as c for
    // its sake alone.
    sql += kCustomerDisplayNameSql;
    sql +=
        " as customer_name, p.name as project_name, a.name as expense_account_name, m.row_version FROM mileage_entries m "
        "LEFT JOIN vehicles v ON v.id = m.vehicle_id LEFT JOIN customers c ON c.id = m.customer_id "
        "LEFT JOIN projects p ON p.id = m.project_id LEFT JOIN accounts a ON a.id = m.expense_account_id";
    return sql;
}

// Positions follow the select list in summarize_mileage, so the two must change together.
DbResult<models::MileageSummary> read_mileage_totals_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::MileageSummary s;
    s.total_entries = r.integer(0);
    s.total_miles = r.real(1);
    s.total_amount = r.real(2);
    s.pending_count = r.integer(3);
    s.approved_count = r.integer(4);
    s.reimbursed_count = r.integer(5);
    return r.finish(s);
}

// The SELECT head of one grouping: id, name, count, miles, amount.
std::string_view mileage_group_head(MileageGrouping g) {
    // Trips without a link fall into group 0: two of them with 3 and 4.5 miles give one "No
    // Project" row of 2 entries and 7.5 miles. A link whose target row is gone keeps its own id
    // but takes the same label. Each head ends in WHERE 1=1 so that filters can follow as AND
    // terms.
    switch (g) {
        case MileageGrouping::Project:
            return "SELECT COALESCE(me.project_id, 0) as group_id, COALESCE(p.name, 'No Project') as group_name, "
                   "COUNT(*) as total_entries, COALESCE(SUM(me.distance), 0) as total_miles, "
                   "COALESCE(SUM(me.total_amount), 0) as total_amount FROM mileage_entries me "
                   "LEFT JOIN projects p ON p.id = me.project_id WHERE 1=1";
        // The name is the company name, else the trimmed first and last name, else "No Customer".
        // An empty company with first name 'A' and no last name gives 'A ', trimmed to 'A'; the
        // inner COALESCEs matter because joining text with NULL gives NULL.
        case MileageGrouping::Customer:
            return "SELECT COALESCE(me.customer_id, 0) as group_id, CASE WHEN c.id IS NULL THEN 'No Customer' "
                   "ELSE COALESCE(NULLIF(c.company_name, ''), "
                   "NULLIF(TRIM(COALESCE(c.first_name, '') || ' ' || COALESCE(c.last_name, '')), ''), "
                   "'No Customer') END as group_name, "
                   "COUNT(*) as total_entries, COALESCE(SUM(me.distance), 0) as total_miles, "
                   "COALESCE(SUM(me.total_amount), 0) as total_amount FROM mileage_entries me "
                   "LEFT JOIN customers c ON c.id = me.customer_id WHERE 1=1";
        case MileageGrouping::Vehicle: break;
    }
    // Vehicle leaves the switch and lands here, so the function returns a head for a value outside
    // the enumerators as well.
    return "SELECT COALESCE(me.vehicle_id, 0) as group_id, COALESCE(v.name, 'No Vehicle') as group_name, "
           "COUNT(*) as total_entries, COALESCE(SUM(me.distance), 0) as total_miles, "
           "COALESCE(SUM(me.total_amount), 0) as total_amount FROM mileage_entries me "
           "LEFT JOIN vehicles v ON v.id = me.vehicle_id WHERE 1=1";
}

// Grouping and order; ties of miles by group id so the order is stable.
std::string_view mileage_group_tail(MileageGrouping g) {
    // The id alone decides the customer row and so the name; two customers with the same display
    // name stay separate groups.
    if (g == MileageGrouping::Customer)
        return " GROUP BY COALESCE(me.customer_id, 0) ORDER BY total_miles DESC, group_id";
    return " GROUP BY group_id, group_name ORDER BY total_miles DESC, group_id";
}

}  // namespace

Result<std::vector<models::MileageEntry>> list_mileage_entries(db::Connection& conn,
                                                               const models::MileageEntryFilter& f) {
    // WHERE 1=1 lets each optional filter start with AND, whichever of them comes first.
    rows::BuiltQuery q(mileage_trip_select() + " WHERE 1=1");
    if (f.vehicle_id) q.add(" AND m.vehicle_id = ?", *f.vehicle_id);
    if (f.customer_id) q.add(" AND m.customer_id = ?", *f.customer_id);
    if (f.project_id) q.add(" AND m.project_id = ?", *f.project_id);
    if (f.status) q.add(" AND m.status = ?", *f.status);
    // Unset means no filter, while a set false selects the trips that are not billable; the flag
    // is compared as the 0 or 1 that the writes store.
    if (f.is_billable) q.add(" AND m.is_billable = ?", std::int64_t{*f.is_billable ? 1 : 0});
    if (f.date_from) q.add(" AND m.entry_date >= ?", *f.date_from);
    if (f.date_to) q.add(" AND m.entry_date <= ?", *f.date_to);
    // The id settles the order of trips on the same date. Without it, such trips could appear on
    // two pages or on none.
    q.append(" ORDER BY m.entry_date DESC, m.id DESC");
    q.append(rows::pagination_clause(f.page ? std::optional<std::int64_t>(*f.page) : std::nullopt,
                                     f.per_page ? std::optional<std::int64_t>(*f.per_page) : std::nullopt));
    return rows::mapped(q.query_all(conn, read_mileage_entry_row));
}

Result<models::MileageEntry> load_mileage_entry(db::Connection& conn, std::int64_t id) {
    auto row = conn.query_optional(mileage_trip_select() + " WHERE m.id = ?1", read_mileage_entry_row, id);
    if (!row || !*row) return fail(AppError::not_found("Mileage entry " + std::to_string(id) + " not found"));
    return std::move(**row);
}

// Any id in the entry is ignored and the database assigns one. It is read straight after the
// insert, because a later insert on this connection would replace the value.
Result<std::int64_t> insert_mileage_entry(db::Connection& conn, const models::MileageEntry& e) {
    auto r = conn.execute(
        "INSERT INTO mileage_entries (entry_date, starting_location, ending_location, distance, purpose, "
        "vehicle_id, is_billable, customer_id, project_id, expense_account_id, rate_per_mile, total_amount, "
        "status, notes) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)",
        e.entry_date, e.starting_location, e.ending_location, e.distance, e.purpose, e.vehicle_id,
        e.is_billable ? 1 : 0, e.customer_id, e.project_id, e.expense_account_id, e.rate_per_mile, e.total_amount,
        std::string(mileage_status_text(e.status)), e.notes);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return conn.last_insert_rowid();
}

Status update_mileage_entry_row(db::Connection& conn, const models::MileageEntry& e) {
    // An unset id would bind as NULL, match no row and look like a successful update.
    if (!e.id) return fail(AppError::validation("Mileage entry ID required"));
    // The first fourteen values are in the same order as in the insert, with the id last; a new
    // column has to be added to both statements and both value lists. created_at is not written
    // here.
    return rows::written(conn.execute(
        "UPDATE mileage_entries SET entry_date = ?1, starting_location = ?2, ending_location = ?3, distance = ?4, "
        "purpose = ?5, vehicle_id = ?6, is_billable = ?7, customer_id = ?8, project_id = ?9, "
        "expense_account_id = ?10, rate_per_mile = ?11, total_amount = ?12, status = ?13, notes = ?14, "
        "updated_at = datetime('now') WHERE id = ?15",
        e.entry_date, e.starting_location, e.ending_location, e.distance, e.purpose, e.vehicle_id,
        e.is_billable ? 1 : 0, e.customer_id, e.project_id, e.expense_account_id, e.rate_per_mile, e.total_amount,
        std::string(mileage_status_text(e.status)), e.notes, *e.id));
}

Status delete_mileage_entry_row(db::Connection& conn, std::int64_t id) {
    // An id that matches no row deletes nothing and is not an error.
    return rows::written(conn.execute("DELETE FROM mileage_entries WHERE id = ?1", id));
}

// Takes no status: it writes "approved" whatever the trip's current one is, so a caller that
// restricts the change must check beforehand.
Status set_mileage_entry_status(db::Connection& conn, std::int64_t id) {
    return rows::written(conn.execute(
        "UPDATE mileage_entries SET status = ?1, updated_at = datetime('now') WHERE id = ?2", "approved", id));
}

Result<std::optional<std::int64_t>> load_trip_reimbursement_entry(db::Connection& conn, std::int64_t id) {
    auto row = conn.query_optional("SELECT reimbursement_entry_id FROM mileage_entries WHERE id = ?1",
                                   [](const db::Stmt& st) { return rows::read_opt_integer(st, 0); }, id);
    if (!row) return fail(AppError::from_sqlite(row.error()));
    // No trip with this id gives an empty optional, not an error, so a caller that needs the trip
    // to exist must check that separately.
    if (!*row) return std::optional<std::int64_t>{};
    return **row;
}

// Only the vehicle and the two dates of the filter apply here; customer, project, status, billable
// flag and paging have no effect on these figures.
Result<models::MileageSummary> summarize_mileage(db::Connection& conn, const models::MileageEntryFilter& f) {
    // SUM over no rows is NULL, hence the COALESCE around each sum: a selection without trips
    // reads as zeros.
    rows::BuiltQuery q(
        "SELECT COUNT(*) as total_entries, COALESCE(SUM(distance), 0) as total_miles, "
        "COALESCE(SUM(total_amount), 0) as total_amount, "
        "COALESCE(SUM(CASE WHEN status = 'pending' THEN 1 ELSE 0 END), 0) as pending_count, "
        "COALESCE(SUM(CASE WHEN status = 'approved' THEN 1 ELSE 0 END), 0) as approved_count, "
        "COALESCE(SUM(CASE WHEN status = 'reimbursed' THEN 1 ELSE 0 END), 0) as reimbursed_count "
        "FROM mileage_entries WHERE 1=1");
    if (f.vehicle_id) q.add(" AND vehicle_id = ?", *f.vehicle_id);
    if (f.date_from) q.add(" AND entry_date >= ?", *f.date_from);
    if (f.date_to) q.add(" AND entry_date <= ?", *f.date_to);
    auto rows_read = rows::mapped(q.query_all(conn, read_mileage_totals_row));
    if (!rows_read) return fail(rows_read.error());
    // An aggregate without GROUP BY gives one row even for an empty selection; this only keeps
    // front() from being called on an empty vector.
    if (rows_read->empty()) return models::MileageSummary{};
    return rows_read->front();
}

// Extends sql and params in step, and expects the text to end where an AND term can follow, with
// the table aliased as me. Status, billable flag and paging are not applied.
void append_mileage_summary_filter(std::string& sql, std::vector<rows::BuiltQuery::Value>& params,
                                   const models::MileageEntryFilter& f) {
    auto add = [&](std::string_view text, rows::BuiltQuery::Value v) {
        // The value is pushed first so that the new size is its parameter number: with two values
        // already present, the next one becomes ?3. Values passed in must therefore belong to ?1,
        // ?2 and so on.
        params.push_back(std::move(v));
        sql += text;
        sql += std::to_string(params.size());
    };
    if (f.date_from) add(" AND me.entry_date >= ?", *f.date_from);
    if (f.date_to) add(" AND me.entry_date <= ?", *f.date_to);
    if (f.vehicle_id) add(" AND me.vehicle_id = ?", *f.vehicle_id);
    if (f.customer_id) add(" AND me.customer_id = ?", *f.customer_id);
    if (f.project_id) add(" AND me.project_id = ?", *f.project_id);
}

Result<std::vector<models::MileageGroupSummary>> list_mileage_group_summaries(
    db::Connection& conn, MileageGrouping grouping, const models::MileageEntryFilter& filter) {
    std::string sql(mileage_group_head(grouping));
    std::vector<rows::BuiltQuery::Value> params;
    append_mileage_summary_filter(sql, params, filter);
    // The tail goes on after the filters, since GROUP BY must follow the whole WHERE clause.
    sql += mileage_group_tail(grouping);
    rows::BuiltQuery q(sql);
    // Bound in the order they were collected, which is the order of their numbers in the text.
    for (auto& v : params) q.bind_next(std::move(v));
    return rows::mapped(q.query_all(conn, read_mileage_summary_row));
}

}  // namespace qv::repo
