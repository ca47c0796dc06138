#include "db/run_stop.hpp"

#include <atomic>

#include "db/connection.hpp"

namespace qv::db {

namespace {

struct RunStopState {
    std::atomic<RunStopCheck> asked{nullptr};
};

}  // namespace

void set_run_stop_check(Database& db, RunStopCheck asked) { db.shared_state<RunStopState>().asked.store(asked); }

bool run_stop_asked(Database& db) {
    const RunStopCheck asked = db.shared_state<RunStopState>().asked.load();
    return asked && asked();
}

}  // namespace qv::db
