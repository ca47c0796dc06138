// The derived sets put off for one long write inside the writer's open
// transaction, as a db::WriteBatch does for each batch of its own: every set
// paused (see pause_ledger_totals and its neighbours), then, when `park`,
// their insert triggers parked (db/parked_triggers.hpp: only for a write
// whose lines go only under the entries, invoices and bills it inserts
// itself). Until resume_derived_sets nothing in the transaction may read
// the sets or the accounts' balances. Defined in db/write_batch.cpp.
#pragma once

#include "db/db_error.hpp"
#include "db/parked_triggers.hpp"

namespace qv::db {

class Connection;

struct PausedDerivedSets {
    ParkedTriggers parked;
};

// Outside a transaction nothing is paused.
PausedDerivedSets pause_derived_sets(Connection& c, bool park);

// Puts the parked triggers back and brings every set up to the rows written,
// in one pass each. A failure (a line under an older document while parked,
// a failing disk) leaves the transaction to be rolled back.
DbResult<void> resume_derived_sets(Connection& c, PausedDerivedSets& paused);

}  // namespace qv::db
