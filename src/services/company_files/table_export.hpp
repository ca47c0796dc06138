// The export screen's table counts and the CSV form of one allowed table.
// Only tables on the allowed-export list (db/export_tables.hpp) are read;
// employees' identifiers are written as empty fields.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "models/company_files/maintenance_records.hpp"

namespace qv::db {
class Database;
}

namespace qv::company_files {

// Columns whose values never leave the program in an export, though the
// column stays (readers look columns up by name): employees' social security
// number and bank details.
bool is_withheld_export_column(std::string_view table, std::string_view column);

// The path unchanged when its last component has an extension (a "." after
// the component's first character, "name." included), else with "." and
// `extension` appended.
std::string with_default_extension(std::string_view path, std::string_view extension);

// The whole table as CSV: a header line of the column names, one line per
// row, every line ended by a line feed; NULL, withheld and non-finite values
// empty, BLOB "[BLOB]", REAL in its shortest plain form, text quoted when it
// holds a comma, a double quote or a line feed. Refused before any lock when
// the table is not allowed. Holds the connection lock for the whole read.
std::expected<std::string, std::string> table_to_csv(db::Database& db, std::string_view table);

// "SELECT COUNT(*)" of an allowed table, under the lock for that statement.
std::expected<std::int64_t, std::string> count_table_rows(db::Database& db, std::string_view table);

// The 12 summary tables with their counts (a failed count is 0). Never fails.
std::vector<models::TableSummary> export_summary(db::Database& db);

// One entry per table the exports offer, with its count (a failed count is 0).
std::expected<std::vector<models::TableSummary>, std::string> exportable_tables(db::Database& db);

// The CSV of `table` (which must be one of the database's tables: else
// "Invalid table name: {}"), or it written whole to `file_path` with ".csv"
// added when it has no extension; answers the path written. Failure to
// write: "Couldn't save {}: {}".
std::expected<std::string, std::string> export_table_csv(db::Database& db, std::string_view table);
std::expected<std::string, std::string> save_csv_export(db::Database& db, std::string_view table,
                                                        std::string_view file_path);

}  // namespace qv::company_files
