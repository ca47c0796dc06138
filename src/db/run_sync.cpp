#include "db/run_sync.hpp"

#include <string>

#include <sqlite3.h>

#include "db/connection.hpp"

namespace qv::db {

namespace {

// PRAGMA synchronous levels: 0 OFF, 1 NORMAL, 2 FULL, 3 EXTRA.
constexpr std::int64_t kRunSyncNormal = 1;

// Waits for the write-ahead log to reach the disk; false when the
// connection has no log file open or the sync fails.
bool run_sync_log(Connection& c) {
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(c.raw(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK) return false;
    if (log == nullptr || log->pMethods == nullptr) return false;
    return log->pMethods->xSync(log, SQLITE_SYNC_NORMAL) == SQLITE_OK;
}

}  // namespace

RunDeferredSync::RunDeferredSync(Database& db) : db_(db) {
    auto g = lock_connection(db_);
    if (!g->autocommit()) return;
    auto mode = g->query_row("PRAGMA journal_mode", [](Stmt& st) { return st.get_text(0); });
    if (!mode || *mode != "wal") return;
    auto level = g->query_row("PRAGMA synchronous", [](Stmt& st) { return st.get_int64(0); });
    if (!level || *level <= kRunSyncNormal) return;
    level_ = *level;
}

RunDeferredSync::~RunDeferredSync() {
    if (!defers()) return;
    auto g = lock_connection(db_);
    raise(g.conn());
    if (deferred_) (void)run_sync_log(g.conn());
}

void RunDeferredSync::lower(Connection& c) {
    if (!defers() || lowered_ || !c.autocommit()) return;
    if (c.exec_batch("PRAGMA synchronous = " + std::to_string(kRunSyncNormal))) {
        lowered_ = true;
        deferred_ = true;
    }
}

void RunDeferredSync::raise(Connection& c) {
    if (!lowered_) return;
    // SQLite refuses to change the level inside a transaction; a batch lets
    // the lock go only after its COMMIT or ROLLBACK.
    if (c.exec_batch("PRAGMA synchronous = " + std::to_string(level_))) lowered_ = false;
}

}  // namespace qv::db
