// A stop signal (SIGTERM, SIGINT, SIGHUP) during an import. While the guard
// lives the signals are caught (lib/stop_signals.hpp); once one came, every
// commit on the company's connection is turned into a rollback and a running
// statement is interrupted at its next step, and the import's run is asked
// to stop (db/run_stop.hpp), so its open transaction leaves nothing and the
// run ends at once, without trying its documents again. Transactions
// committed before the signal stay.
#pragma once

namespace qv::db {
class Database;
}

namespace qv::cli {

class ImportStopGuard {
public:
    // Installs the handlers and the connection's hooks; without the handlers
    // (no self-pipe) the signals keep their default effect.
    explicit ImportStopGuard(db::Database& db);
    // Takes the hooks off and puts the default handlers back.
    ~ImportStopGuard();
    ImportStopGuard(const ImportStopGuard&) = delete;
    ImportStopGuard& operator=(const ImportStopGuard&) = delete;

    // The stop signal that came, or 0.
    int signal() const;

private:
    db::Database& db_;
    bool installed_ = false;
};

}  // namespace qv::cli
