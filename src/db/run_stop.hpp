// A request that a long write run (an import's short batches, db::WriteBatch)
// end at its next unit instead of going through the rest: the command-line
// import asks it once a stop signal came. Whoever can be asked to stop sets
// a check on the open company for as long as it may be asked; a run reads
// it between its units, so a check must be cheap and safe to call from the
// writing thread (a look at an atomic).
#pragma once

namespace qv::db {

class Database;

// The check a run asks (none: nullptr, the run is never stopped).
using RunStopCheck = bool (*)();

// Sets (or, with nullptr, takes off) the company's check.
void set_run_stop_check(Database& db, RunStopCheck asked);

// True once the company's check says a stop was asked.
bool run_stop_asked(Database& db);

}  // namespace qv::db
