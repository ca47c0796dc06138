// The overdue marks of the invoices fallen due, written in the background
// (db/background_steps.hpp) after a read that showed the invoices' statuses
// as of today: in batches of some tens to some thousands of invoices, sized
// to the pace of the marks so far, in writes of about 20 ms while no command
// waits, and in one write ending some 20 ms after the step's share of the
// lock while one does (the lapsed marks taken back first), a step writing
// batch after batch until a command waits for the connection, each step
// once the connection has rested from commands, until none is left to mark
// or a batch fails (books that cannot be written now are marked by a later
// wake). A command waits for the step under way, to some 20 ms past its share
// at most. A batch marks by the local date as it is when it runs. On a new
// day each step first makes one of the invoice list's indexes of one due
// day again for it (db/due_day_indexes.hpp: a read of every invoice in one
// statement, the lock held that long), the steps going on until all are.
#pragma once

namespace qv::db {
class Database;
}

namespace qv::sales {

// Starts the marks, unless they are under way. Thread-safe; call with the
// connection lock held or without it.
void mark_overdue_in_background(db::Database& db);

}  // namespace qv::sales
