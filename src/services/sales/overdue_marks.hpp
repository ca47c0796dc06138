// The overdue marks of the invoices fallen due, written in the background
// (db/background_steps.hpp) after a read that showed the invoices' statuses
// as of today: some tens of invoices a step (the lapsed marks taken back
// first), each step once the connection has rested from commands, until
// none is left to mark or a step fails (books that cannot be written now are
// marked by a later wake). A step marks by the local date as it is when the
// step runs.
#pragma once

namespace qv::db {
class Database;
}

namespace qv::sales {

// Starts the marks, unless they are under way. Thread-safe; call with the
// connection lock held or without it.
void mark_overdue_in_background(db::Database& db);

}  // namespace qv::sales
