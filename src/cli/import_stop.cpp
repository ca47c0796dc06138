#include "cli/import_stop.hpp"

#include <sqlite3.h>

#include "db/connection.hpp"
#include "db/run_stop.hpp"
#include "lib/stop_signals.hpp"

namespace qv::cli {

namespace {

// Virtual-machine steps between two looks at the signal inside a statement.
constexpr int kStepsBetweenLooks = 1000;

// Both run on the importing thread, inside SQLite: non-zero rolls back the
// commit or interrupts the statement.
int refuse_after_stop(void*) { return lib::stop_signal() != 0 ? 1 : 0; }

// The write run's look between its units (db/run_stop.hpp).
bool stop_was_signalled() { return lib::stop_signal() != 0; }

}  // namespace

ImportStopGuard::ImportStopGuard(db::Database& db) : db_(db) {
    installed_ = lib::install_stop_signals();
    if (!installed_) return;
    auto g = db::lock_connection(db_);
    sqlite3_commit_hook(g->raw(), refuse_after_stop, nullptr);
    sqlite3_progress_handler(g->raw(), kStepsBetweenLooks, refuse_after_stop, nullptr);
    db::set_run_stop_check(db_, &stop_was_signalled);
}

ImportStopGuard::~ImportStopGuard() {
    if (!installed_) return;
    db::set_run_stop_check(db_, nullptr);
    {
        auto g = db::lock_connection(db_);
        sqlite3_commit_hook(g->raw(), nullptr, nullptr);
        sqlite3_progress_handler(g->raw(), 0, nullptr, nullptr);
    }
    lib::remove_stop_signals();
}

int ImportStopGuard::signal() const { return installed_ ? lib::stop_signal() : 0; }

}  // namespace qv::cli
