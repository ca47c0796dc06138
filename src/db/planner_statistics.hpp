// The query planner's statistics of a company file (the sqlite_stat1 table
// that ANALYZE writes): kept the way SQLite advises, by "PRAGMA optimize"
// when a connection closes and after a bulk write, each time with a row limit
// per index so that it costs milliseconds on any file. Statistics only choose
// plans; no figure is read from them, and a file without them reads the same.
#pragma once

#include "db/db_error.hpp"

namespace qv::db {

class Connection;
class Database;

// Runs "PRAGMA analysis_limit" and "PRAGMA optimize" on a connection that may
// write its main file: SQLite then analyzes each table this connection has
// queried whose indexes lack statistics or that has grown or shrunk many
// times over since it was last analyzed, and nothing else; then every index
// of a table that is not partial carries the same row count. Books that may not
// be written (a read-only connection or file) are never touched. Waits for
// another writer at most `busy_ms`; a busy or failed run changes nothing and
// is not an error (the plans then stay as they were). Outside a transaction
// only (inside one it does nothing).
void keep_planner_statistics(Connection& conn, int busy_ms);

// The same under the connection lock, after a bulk write run (an import).
void keep_planner_statistics(Database& db);

// Statistics for every table at once, at the same row limit per index: what
// a file holds once each of its tables has been read in sessions that then
// closed. For benchmarks and plan checks that need the plans of books with
// statistics now; the product keeps them with keep_planner_statistics only.
DbResult<void> analyze_every_table(Connection& conn);

// Keeps the statistics when a bulk write run ends: declared before the run's
// other guards (db::RunHeldIndexes, db::WriteBatch), so that it runs after
// its last commit and after the held indexes are built again.
class StatisticsAfterRun {
public:
    explicit StatisticsAfterRun(Database& db) : db_(db) {}
    ~StatisticsAfterRun() { keep_planner_statistics(db_); }
    StatisticsAfterRun(const StatisticsAfterRun&) = delete;
    StatisticsAfterRun& operator=(const StatisticsAfterRun&) = delete;

private:
    Database& db_;
};

}  // namespace qv::db
