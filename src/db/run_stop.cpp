#include "db/run_stop.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "db/connection.hpp"

namespace qv::db {

namespace {

struct RunStopState {
    std::atomic<RunStopCheck> asked{nullptr};
};

std::atomic<bool> g_every_run_stop{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// SQLite's steps between two looks of a StatementStop.
constexpr int kStepsBetweenLooks = 4000;

int interrupt_after_stop(void*) { return every_run_stop_asked() ? 1 : 0; }

// The connections under a StatementStop. A connection is taken off before
// it closes (the stop is destroyed first), and sqlite3_interrupt is only
// called under the lock, so it never reaches a closed connection. Neither is
// ever destroyed: a worker the program's end gave up on may still end its
// stop while the process exits.
std::mutex& stopped_lock() {
    static std::mutex& lock = *new std::mutex;
    return lock;
}
std::vector<sqlite3*>& stopped_connections() {
    static std::vector<sqlite3*>& list = *new std::vector<sqlite3*>;
    return list;
}

}  // namespace

void set_run_stop_check(Database& db, RunStopCheck asked) { db.shared_state<RunStopState>().asked.store(asked); }

bool run_stop_asked(Database& db) {
    if (every_run_stop_asked()) return true;
    const RunStopCheck asked = db.shared_state<RunStopState>().asked.load();
    return asked && asked();
}

void ask_every_run_to_stop() { g_every_run_stop.store(true); }

bool every_run_stop_asked() { return g_every_run_stop.load(); }

void interrupt_stopped_statements() {
    const std::lock_guard lock(stopped_lock());
    for (sqlite3* conn : stopped_connections()) sqlite3_interrupt(conn);
}

StatementStop::StatementStop(sqlite3* conn) : conn_(conn) {
    if (!conn_) return;
    sqlite3_progress_handler(conn_, kStepsBetweenLooks, interrupt_after_stop, nullptr);
    const std::lock_guard lock(stopped_lock());
    stopped_connections().push_back(conn_);
}

StatementStop::~StatementStop() {
    if (!conn_) return;
    {
        const std::lock_guard lock(stopped_lock());
        auto& list = stopped_connections();
        list.erase(std::find(list.begin(), list.end(), conn_));
    }
    sqlite3_progress_handler(conn_, 0, nullptr, nullptr);
}

}  // namespace qv::db
