// SQLite's consistency checks on a company database, read as a report that
// says whether the damage lies only in indexes, and the index repair.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "models/company_files/maintenance_records.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db

namespace qv::company_files {

// True when `message`, lower-cased in A-Z only, holds one of the four index
// phrases ("missing from index", "wrong # of entries in index", "non-unique
// entry in index", "entry out of order").
bool is_index_problem(std::string_view message);

// Runs `check_sql` ("PRAGMA quick_check" or "PRAGMA integrity_check", without
// a limit, so SQLite's 100 problems apply) and reads its rows. Never fails: a
// check that cannot be prepared or read gives one message, the library's text
// (rows read before it are dropped). The caller holds the connection lock when
// `conn` is the open company's.
models::DatabaseHealthReport run_health_check(db::Connection& conn, std::string_view check_sql,
                                              std::string_view depth);

// Under the connection lock for the length of the check.
models::DatabaseHealthReport quick_database_health(db::Database& db);
models::DatabaseHealthReport full_database_health(db::Database& db);

// REINDEX under the lock, the lock released, then a full check taken anew.
// Failure: "Rebuilding the indexes failed: {}".
std::expected<models::DatabaseHealthReport, std::string> repair_database_indexes(db::Database& db);

// True when the first answer of "PRAGMA integrity_check" is exactly "ok".
// Failure: "Integrity check failed: {}".
std::expected<bool, std::string> check_database_integrity(db::Database& db);

}  // namespace qv::company_files
