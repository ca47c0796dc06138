// Rows of time entries: the reader (by column name), the filter clause shared
// by the list and the totals, and the statements of the time-entry store.
// Every function runs on a connection whose lock the caller holds; failures
// come back through the database-error mapper unless noted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/projects/project_records.hpp"
#include "models/projects/time_entry.hpp"
#include "repositories/rows/built_query.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db
namespace qv::rows {
class ColumnLookup;
}

namespace qv::repo {

// One row of the entry query (t.*, project_name, customer_name,
// employee_name), by name; flags are true only for a stored 1.
DbResult<models::TimeEntry> read_time_entry_row(const db::Stmt& st, rows::ColumnLookup& cols);

// The filter's conditions, in the fixed order project, customer, employee,
// date from, date to, billable, billed, each " AND t.{column} {op} ?{n}" with
// n counted from 1, and the values in the same order (flags as 1 or 0).
// Paging adds nothing here.
struct TimeEntryClause {
    std::string text;
    std::vector<rows::BuiltQuery::Value> values;
};
TimeEntryClause time_entry_filter_clause(const models::TimeEntryFilter& filter);

// Matching entries, newest entry date first and the higher id first within a
// day, paged by the filter's page and per_page (every match when neither).
Result<std::vector<models::TimeEntry>> list_time_entries(db::Connection& conn, const models::TimeEntryFilter& filter);
// Count, minutes and value (hours times the entry's own rate, 0 without one)
// of every match; paging is ignored.
Result<models::TimeEntryTotals> time_entry_totals(db::Connection& conn, const models::TimeEntryFilter& filter);

// One entry with names; any failure is NotFound "Time entry {id} not found".
Result<models::TimeEntry> load_time_entry(db::Connection& conn, std::int64_t id);
// The eleven stored columns as given; the new id. Invoice links stay unset.
Result<std::int64_t> insert_time_entry(db::Connection& conn, const models::TimeEntry& e);
// Validation "Time entry ID required" without an id; the invoice links and
// created_at are never changed; an id no row has changes nothing.
Status update_time_entry_row(db::Connection& conn, const models::TimeEntry& e);
// An id no row has is no error.
Status delete_time_entry_row(db::Connection& conn, std::int64_t id);

}  // namespace qv::repo
