// A request that a long write run (an import's short batches, db::WriteBatch)
// end at its next unit instead of going through the rest: the command-line
// import asks it once a stop signal came. Whoever can be asked to stop sets
// a check on the open company for as long as it may be asked; a run reads
// it between its units, so a check must be cheap and safe to call from the
// writing thread (a look at an atomic).
//
// The program's end (a stop signal) asks every run of every company at once,
// and the long statements of a backup or a restore's checks with them: a
// statement run under a StatementStop gives up at its next look
// (SQLITE_INTERRUPT) once that stop was asked.
#pragma once

struct sqlite3;

namespace qv::db {

class Database;

// The check a run asks (none: nullptr, the run is never stopped).
using RunStopCheck = bool (*)();

// Sets (or, with nullptr, takes off) the company's check.
void set_run_stop_check(Database& db, RunStopCheck asked);

// True once the company's check says a stop was asked, or the program's end
// asked every run to stop.
bool run_stop_asked(Database& db);

// Asks every run and every statement under a StatementStop to stop, for the
// rest of the process (thread-safe, async-signal-safe: one atomic store).
void ask_every_run_to_stop();
// True once that was asked.
bool every_run_stop_asked();

// Interrupts the statement running on each connection under a StatementStop
// now (sqlite3_interrupt): one that spends long inside a single step of
// SQLite (an integrity check's walk of the file) never reaches the stop's
// next look. A statement begun after the call is not reached; call it again
// later to reach one. Thread-safe; not for a signal handler (takes a lock).
void interrupt_stopped_statements();

// While it lives, a statement running on `conn` is interrupted within a few
// thousand of SQLite's steps once every run was asked to stop, and at once
// by interrupt_stopped_statements (the statement then fails with
// SQLITE_INTERRUPT and its transaction, if any, is the caller's to roll
// back). Replaces any progress handler of `conn` for its life. Construct
// and destroy it on the thread that runs the statements, under the
// connection's lock when it is shared, and destroy it before `conn` closes.
class StatementStop {
public:
    explicit StatementStop(sqlite3* conn);
    ~StatementStop();
    StatementStop(const StatementStop&) = delete;
    StatementStop& operator=(const StatementStop&) = delete;

private:
    sqlite3* conn_;
};

}  // namespace qv::db
