// Rows of saved_reports: one statement each, run by the caller under the
// connection lock. The author columns and row_version are not touched here
// (row_version is raised by its trigger).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db_error.hpp"
#include "models/reports/report_builder.hpp"

namespace qv::db {
class Connection;
}

namespace qv::rows {

// Every saved report, ordered by name in byte order ("A" before "b").
DbResult<std::vector<models::SavedReport>> select_saved_reports(db::Connection& c);
// The new row's id.
DbResult<std::int64_t> insert_saved_report_row(db::Connection& c, std::string_view name,
                                               const std::optional<std::string>& description,
                                               std::string_view definition);
// Rows changed (0 or 1) by each write; updated_at moves with update and pin.
DbResult<std::int64_t> update_saved_report_row(db::Connection& c, std::int64_t id, std::string_view name,
                                               const std::optional<std::string>& description,
                                               std::string_view definition);
DbResult<std::int64_t> delete_saved_report_row(db::Connection& c, std::int64_t id);
DbResult<std::int64_t> set_saved_report_dashboard_row(db::Connection& c, std::int64_t id, bool on_dashboard);

}  // namespace qv::rows
