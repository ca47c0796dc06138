/*
 * Stores and changes saved reports through the repository's row functions, taking the connection
 * lock for each call and turning database errors into AppError. Insert and update run the same two
 * checks, first the name and then the definition, so refused input never waits for the connection.
 * The writes that address a report by id share one helper that reads the changed-row count.
 */
#include "services/reports/saved_reports.hpp"

#include "db/connection.hpp"
#include "json/json.hpp"
#include "models/reports/report_query.hpp"
#include "repositories/reports/saved_report_rows.hpp"
#include "services/reports/report_runner.hpp"
#include "util/field_checks.hpp"

namespace qv::reports {

namespace {

// The outcome of a write that must have changed one row.
Status one_saved_report_changed(const DbResult<std::int64_t>& changed, std::int64_t id) {
    // A statement that failed keeps the database's error; one that ran but matched no row has a
    // count of 0 and becomes NotFound.
    if (!changed) return fail(AppError::from_sqlite(changed.error()));
    if (*changed == 0) return fail(AppError::not_found("Saved report " + std::to_string(id) + " not found"));
    return {};
}

// A name that shows as a line of its own in the saved reports list.
Status check_saved_report_name(std::string_view name) {
    // An empty name is answered here and never reaches the check of its text and length.
    if (auto r = require_non_empty(name, "Report name"); !r) return r;
    return require_plain_text(name, kNameMaxChars, "Report name");
}

}  // namespace

Status validate_report_definition(std::string_view definition) {
    auto query = json::read_text<models::ReportQuery>(definition);
    if (!query) return fail(AppError::validation("Invalid report definition: " + query.error().message()));
    // Only whether the lookup succeeds matters here; the source pointer it yields is dropped.
    if (auto source = find_report_source(query->data_source); !source) return fail(source.error());
    return {};
}

Result<std::vector<models::SavedReport>> list_saved_reports(db::Database& db) {
    auto guard = db::lock_connection(db);
    auto rows = rows::select_saved_reports(guard.conn());
    if (!rows) return fail(AppError::from_sqlite(rows.error()));
    // Moved out of the result, because returning *rows plainly would copy the whole vector.
    return std::move(*rows);
}

Result<std::int64_t> insert_saved_report(db::Database& db, std::string_view name,
                                         const std::optional<std::string>& description, std::string_view definition) {
    if (auto ok = check_saved_report_name(name); !ok) return fail(ok.error());
    if (auto ok = validate_report_definition(definition); !ok) return fail(ok.error());
    auto guard = db::lock_connection(db);
    auto id = rows::insert_saved_report_row(guard.conn(), name, description, definition);
    if (!id) return fail(AppError::from_sqlite(id.error()));
    return *id;
}

Status update_saved_report(db::Database& db, std::int64_t id, std::string_view name,
                           const std::optional<std::string>& description, std::string_view definition) {
    // The failed Status is returned as it is; insert has to wrap the error again because it
    // returns a Result with an id.
    if (auto ok = check_saved_report_name(name); !ok) return ok;
    if (auto ok = validate_report_definition(definition); !ok) return ok;
    auto guard = db::lock_connection(db);
    return one_saved_report_changed(rows::update_saved_report_row(guard.conn(), id, name, description, definition),
                                    id);
}

Status delete_saved_report(db::Database& db, std::int64_t id) {
    auto guard = db::lock_connection(db);
    return one_saved_report_changed(rows::delete_saved_report_row(guard.conn(), id), id);
}

Status set_saved_report_dashboard(db::Database& db, std::int64_t id, bool on_dashboard) {
    auto guard = db::lock_connection(db);
    return one_saved_report_changed(rows::set_saved_report_dashboard_row(guard.conn(), id, on_dashboard), id);
}

}  // namespace qv::reports
