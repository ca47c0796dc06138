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

// Under the row limit, ANALYZE estimates each index's entry count from the
// shape of its own b-tree, so the indexes of one table, each holding one
// entry per row unless it is partial, get counts up to twice apart (a table
// of 20,000 rows: 10,703 for one index, 44,135 for another). The planner
// then takes a full scan of whichever index claims the fewest rows, reading
// every row through it, where a plain scan of the table is the cheap way.
// Every index of a table that is not partial is given the largest of those
// counts; the figures per column stay as measured. Rows already even are not
// written, so a close with nothing new to analyze writes nothing.
constexpr const char* kEvenRowCountsSql =
    "WITH whole AS (SELECT s.tbl, s.idx, CAST(s.stat AS INTEGER) AS n FROM sqlite_stat1 s"
    " WHERE s.idx IS NOT NULL AND instr(s.stat, ' ') > 0"
    " AND EXISTS (SELECT 1 FROM pragma_index_list(s.tbl) l WHERE l.name = s.idx AND l.partial = 0)),"
    " top AS (SELECT tbl, MAX(n) AS n FROM whole GROUP BY tbl)"
    " UPDATE sqlite_stat1 SET stat = (SELECT top.n FROM top WHERE top.tbl = sqlite_stat1.tbl)"
    " || substr(stat, instr(stat, ' '))"
    " WHERE EXISTS (SELECT 1 FROM whole w JOIN top t ON t.tbl = w.tbl WHERE w.tbl = sqlite_stat1.tbl"
    " AND w.idx = sqlite_stat1.idx AND w.n <> t.n)";

// Evens the counts (kEvenRowCountsSql) and, when a row changed, reloads the
// statistics into this connection's planner ("ANALYZE sqlite_schema"
// analyzes nothing and reloads them). A file without statistics is left as
// it is.
DbResult<void> even_row_counts(Connection& conn) {
    auto has = conn.query_row("SELECT COUNT(*) FROM sqlite_schema WHERE name = 'sqlite_stat1'",
                              [](Stmt& s) { return s.get_int64(0); });
    if (!has) return std::unexpected(has.error());
    if (*has == 0) return {};
    auto changed = conn.execute(kEvenRowCountsSql);
    if (!changed) return std::unexpected(changed.error());
    if (*changed == 0) return {};
    return conn.exec_batch("ANALYZE sqlite_schema;");
}

}  // namespace

void keep_planner_statistics(Connection& conn, int busy_ms) {
    sqlite3* raw = conn.raw();
    if (!raw || !conn.autocommit()) return;
    // 1: the main file is read-only; -1: no such database.
    if (sqlite3_db_readonly(raw, "main") != 0) return;
    sqlite3_busy_timeout(raw, busy_ms);
    // The statements run outside the statement cache: they are rare, and a
    // cached PRAGMA would hold its compiled program across a schema change.
    if (sqlite3_exec(raw, kKeepStatisticsSql, nullptr, nullptr, nullptr) == SQLITE_OK) (void)even_row_counts(conn);
    sqlite3_busy_timeout(raw, kOpenBusyTimeoutMs);
}

void keep_planner_statistics(Database& db) {
    auto g = lock_connection(db);
    keep_planner_statistics(g.conn(), kOpenBusyTimeoutMs);
}

DbResult<void> analyze_every_table(Connection& conn) {
    if (auto r = conn.exec_batch(kAnalyzeEverySql); !r) return r;
    return even_row_counts(conn);
}

}  // namespace qv::db
