#include "db/run_stop.hpp"

#include <sqlite3.h>

#include <atomic>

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

}  // namespace

void set_run_stop_check(Database& db, RunStopCheck asked) { db.shared_state<RunStopState>().asked.store(asked); }

bool run_stop_asked(Database& db) {
    if (every_run_stop_asked()) return true;
    const RunStopCheck asked = db.shared_state<RunStopState>().asked.load();
    return asked && asked();
}

void ask_every_run_to_stop() { g_every_run_stop.store(true); }

bool every_run_stop_asked() { return g_every_run_stop.load(); }

StatementStop::StatementStop(sqlite3* conn) : conn_(conn) {
    if (conn_) sqlite3_progress_handler(conn_, kStepsBetweenLooks, interrupt_after_stop, nullptr);
}

StatementStop::~StatementStop() {
    if (conn_) sqlite3_progress_handler(conn_, 0, nullptr, nullptr);
}

}  // namespace qv::db
