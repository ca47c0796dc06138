// The tables a company's data may leave the program from (CSV and JSON
// exports, the export screen's counts), and the listing of the tables there.
#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace qv::db {

class Connection;

// The allowed-export list: 114 table names in their stored order. Settings and
// credential tables (app_settings, auth_settings, backup_schedule,
// encryption_settings, users, user_grants, paired_devices, ...) are not on it
// and never leave the program.
inline constexpr std::size_t kAllowedExportTableCount = 114;
extern const std::array<std::string_view, kAllowedExportTableCount> kAllowedExportTables;

// True when `table` is on the list (exact, case-sensitive).
bool is_export_allowed(std::string_view table);

// Every user table of the database ("SELECT name FROM sqlite_master WHERE
// type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name"); a name that is
// not text is skipped. The caller holds the connection lock. Failure: the
// database library's message.
std::expected<std::vector<std::string>, std::string> list_user_tables(Connection& conn);

// Nothing when `table` may be exported, else "Table '{}' is not in the
// allowed export list". Takes no lock (reads no database).
std::expected<void, std::string> check_export_allowed(std::string_view table);

// The user tables that are on the list, in list_user_tables' order: what the
// exports offer. The caller holds the connection lock.
std::expected<std::vector<std::string>, std::string> list_exportable_tables(Connection& conn);

}  // namespace qv::db
