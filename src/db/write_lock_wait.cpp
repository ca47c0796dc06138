#include "db/write_lock_wait.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "db/busy_timeout.hpp"

namespace qv::db {

namespace {

bool keeps_a_log(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA main.journal_mode", -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return false;
    }
    bool wal = false;
    if (sqlite3_step(s) == SQLITE_ROW) {
        const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        wal = mode && std::strcmp(mode, "wal") == 0;
    }
    sqlite3_finalize(s);
    return wal;
}

}  // namespace

bool pause_for_write_lock(sqlite3* db, int rc, std::chrono::steady_clock::time_point& first_busy) {
    if (rc != SQLITE_BUSY || db == nullptr || sqlite3_get_autocommit(db)) return false;
    if (sqlite3_txn_state(db, nullptr) != SQLITE_TXN_READ) return false;
    using clock = std::chrono::steady_clock;
    const auto now = clock::now();
    if (first_busy == clock::time_point{}) {
        // Looked at once per wait: neither changes inside a transaction.
        // main and temp only: a file attached beside them may keep no log.
        if (sqlite3_db_name(db, 2) != nullptr || !keeps_a_log(db)) return false;
        first_busy = now;
    }
    const auto waited = now - first_busy;
    if (waited >= std::chrono::milliseconds(kOpenBusyTimeoutMs)) return false;
    // 1 ms, then longer as the wait goes on (20 ms at most), as SQLite's
    // own busy handler does.
    const auto pause = std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(waited) / 4,
                                  std::chrono::milliseconds(1), std::chrono::milliseconds(20));
    std::this_thread::sleep_for(pause);
    return true;
}

}  // namespace qv::db
