// Saved custom reports: a name, an optional description and the definition
// (a ReportQuery's JSON text, stored exactly as given), optionally pinned to
// the dashboard. Inserts and updates check the definition first, before the
// connection is locked. Update, delete and pin of an id that names no saved
// report fail with NotFound "Saved report {id} not found" (a report deleted
// meanwhile must not swallow the user's change silently).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/reports/report_builder.hpp"

namespace qv::db {
class Database;
}

namespace qv::reports {

// Validation "Invalid report definition: {reader's message}" when the text
// does not read as a ReportQuery, "Unknown data source '{key}'" when its
// source is not in the catalogue. Fields and values are checked on run.
Status validate_report_definition(std::string_view definition);

Result<std::vector<models::SavedReport>> list_saved_reports(db::Database& db);
Result<std::int64_t> insert_saved_report(db::Database& db, std::string_view name,
                                         const std::optional<std::string>& description, std::string_view definition);
Status update_saved_report(db::Database& db, std::int64_t id, std::string_view name,
                           const std::optional<std::string>& description, std::string_view definition);
Status delete_saved_report(db::Database& db, std::int64_t id);
Status set_saved_report_dashboard(db::Database& db, std::int64_t id, bool on_dashboard);

}  // namespace qv::reports
