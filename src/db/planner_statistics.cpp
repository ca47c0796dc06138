#include "db/planner_statistics.hpp"

#include <sqlite3.h>

#include "db/busy_timeout.hpp"
#include "db/connection.hpp"

namespace qv::db {

namespace {

// "analysis_limit": the rows ANALYZE reads per index, enough for the
// planner's averages and a bound on its time whatever the file's size
// (SQLite suggests 100 to 1000). Both statements set the same limit, so a
// table's statistics are the same whichever of them wrote them.
constexpr const char* kKeepStatisticsSql = "PRAGMA analysis_limit = 1000; PRAGMA optimize;";
constexpr const char* kAnalyzeEverySql = "PRAGMA analysis_limit = 1000; ANALYZE;";

}  // namespace

void keep_planner_statistics(Connection& conn, int busy_ms) {
    sqlite3* raw = conn.raw();
    if (!raw || !conn.autocommit()) return;
    // 1: the main file is read-only; -1: no such database.
    if (sqlite3_db_readonly(raw, "main") != 0) return;
    sqlite3_busy_timeout(raw, busy_ms);
    // The statements run outside the statement cache: they are rare, and a
    // cached PRAGMA would hold its compiled program across a schema change.
    (void)sqlite3_exec(raw, kKeepStatisticsSql, nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(raw, kOpenBusyTimeoutMs);
}

void keep_planner_statistics(Database& db) {
    auto g = lock_connection(db);
    keep_planner_statistics(g.conn(), kOpenBusyTimeoutMs);
}

DbResult<void> analyze_every_table(Connection& conn) { return conn.exec_batch(kAnalyzeEverySql); }

}  // namespace qv::db
