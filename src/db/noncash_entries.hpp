// The cash flow statement's kept list of the entries that can be noncash
// exchanges, kept by the file itself (SQLite triggers on journal lines,
// journal entries and accounts), so every writer keeps it true.
//
//   qv_perf_noncash_entries(entry_id, entry_date)
//
// One row per journal entry id whose lines are all on investing (type 4)
// and financing (types 9, 10, 11) accounts, at least one on a financing
// account. A line whose account row is missing counts as neither (it never
// keeps an entry out). entry_date is the entry row's, NULL when that row is
// missing (only with foreign keys off): no period holds it. Whether the
// entry is posted is not kept; readers test the entry row, and read the
// amounts from the lines (nothing here is a figure).
//
// A line written, moved or removed works out its entry(ies) again; a changed
// account type (only between the three kinds: other, investing, financing),
// an account added or removed works out every entry with a line on it; an
// entry's date written or changed is copied. A line on an other account
// added to an entry with no row costs one look at its account and one at
// this table.
//
// qv_perf_noncash_pending is empty outside a paused batch (see
// pause_noncash_entries).
//
// The table holds no figure of its own: dropping it (or any of its
// triggers) loses nothing, and the next open builds it again.
#pragma once

#include <string_view>

#include "db/db_error.hpp"

namespace qv::db {

class Connection;

// Names of the derived objects (the table before what names it), all
// starting "qv_perf_noncash_".
inline constexpr std::string_view kNoncashEntriesObjects[] = {
    "qv_perf_noncash_entries",
    "qv_perf_noncash_entries_date",
    "qv_perf_noncash_pending",
    "qv_perf_noncash_line_added",
    "qv_perf_noncash_line_removed",
    "qv_perf_noncash_line_moved",
    "qv_perf_noncash_account_added",
    "qv_perf_noncash_account_removed",
    "qv_perf_noncash_account_changed",
    "qv_perf_noncash_entry_added",
    "qv_perf_noncash_entry_moved",
    "qv_perf_noncash_entry_removed",
};

// At open, in one write transaction: when any object is missing or its text
// differs, drops and makes them all again; then, or when `refill`, fills the
// table from the journal lines. A failure (a read-only or busy file) is
// written to standard error and rolled back; the cash flow then reads the
// period's entries.
void create_noncash_entries(Connection& conn, bool refill = false);

// Empties the table and fills it again from the journal lines. The caller
// runs it inside a write transaction. False when a statement fails.
bool rebuild_noncash_entries(Connection& conn);

// True when the table, its index and every trigger are in the file. Reads
// the schema only.
bool noncash_entries_ready(Connection& conn);

// A batch of its own can put off the entries it writes (as
// pause_ledger_totals puts off its lines): while paused, a line added to an
// entry with an id above the highest there is or has been moves nothing;
// flush_noncash_entries, before the commit, works every such entry out again
// as it then stands and ends the pause (nothing to do when there was none; a
// failure: roll the transaction back). The mark lives and dies inside the
// transaction. Nothing in the batch may read the table while paused.
bool pause_noncash_entries(Connection& conn);
DbResult<void> flush_noncash_entries(Connection& conn);

}  // namespace qv::db
