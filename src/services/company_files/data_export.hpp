// The whole-company JSON export: every row of every allowed table in one
// document, after a header naming the format, the program's version and the
// time of the export.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "util/dates.hpp"

namespace qv::db {
class Database;
}

namespace qv::company_files {

// The export format's version.
inline constexpr std::string_view kDataExportVersion = "2.0";

// `t` in UTC as RFC 3339 with "+00:00": a fraction only when not zero.
std::string export_timestamp(dates::Instant t);

// The document's text, compact or indented (two spaces, ": ", "[]" for an
// empty array, no final line feed). Members: "version", "app_version",
// "exported_at", then one array per allowed table in name order. Row values
// by stored type: NULL null, INTEGER and finite REAL numbers, other REAL
// null, TEXT a string (invalid UTF-8 replaced), BLOB padded Base64;
// employees' identifiers null. Written straight into the text under one hold
// of the connection lock, so the document shows the books at one moment.
// Failure: the database library's message.
std::expected<std::string, std::string> build_data_export(db::Database& db, bool indented,
                                                          dates::Instant now);

// Writes the indented document whole to `file_path` (".json" added when it
// has no extension) and answers the path. "Couldn't save {}: {}".
std::expected<std::string, std::string> save_json_export(db::Database& db, std::string_view file_path);

}  // namespace qv::company_files
