// The insert triggers of the derived sets, taken off for one paused batch
// (db::WriteBatch) and put back, as they were, just before its flush.
//
// While a batch pauses the derived sets, each of these triggers does
// nothing for a row the batch inserts: its WHEN is false for a row past its
// set's pause mark (a new line, invoice or bill), for a new entry (no line,
// reversal or noncash row can name an id never used), or for a line of a
// document the batch inserted. SQLite still runs each one's program for
// every inserted row, and a statement with triggers keeps a statement
// journal; without them an insert costs about half as much.
//
// Parked: for each written table (journal entries and lines, invoices and
// their lines, bills and their lines) its insert triggers, only when they are
// exactly the known ones below and every set they belong to is paused; the
// drops join the batch's transaction, so a rollback brings them back and
// other connections never see the file without them.
//
// Put back: first the check that the batch kept to the rows above (no line it
// inserted belongs to an entry, invoice or bill from before the pause); when
// it did not, the error loses the batch, which the run then writes again
// with nothing parked. Then each trigger's stored text, in its table's
// original order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/db_error.hpp"

namespace qv::db {

class Connection;

struct ParkedTriggers {
    struct Trigger {
        std::string name;
        std::string sql;
    };
    std::vector<Trigger> triggers;  // in sqlite_schema order
    // The highest row id each table had used when parked (0: none).
    std::int64_t entries_mark = 0, entry_lines_mark = 0, invoice_lines_mark = 0, bill_lines_mark = 0;
    bool any() const { return !triggers.empty(); }
};

// Drops the parkable triggers inside the open transaction, after the derived
// sets were paused. A failure parks nothing (the drops are undone) and is
// not an error: the triggers then run as before.
ParkedTriggers park_insert_triggers(Connection& c);

// Checks the batch's rows and creates the parked triggers again (nothing to
// do when none is parked). A failure leaves the transaction to be rolled back.
DbResult<void> restore_insert_triggers(Connection& c, const ParkedTriggers& parked);

}  // namespace qv::db
