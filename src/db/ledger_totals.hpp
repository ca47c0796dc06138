// The ledger's derived per-account totals: two tables kept by the file itself
// (SQLite triggers on journal_entries and journal_entry_lines), so every
// writer of journal lines keeps them true, this program's posting paths,
// another connection and another copy of the program alike.
//
//   qv_perf_ledger_day_totals(entry_date, account_id, ...)    one row per day
//   qv_perf_ledger_month_totals(month, account_id, ...)       one row per month
//
// A row holds, over the lines of its account and date (day: the entry's
// entry_date, month: its first seven characters; a line whose entry row is
// missing counts under the date ''), debit_cents / credit_cents (the sum of
// each amount rounded to whole cents, integers: no drift however many lines
// are added and taken away), debit_rest / credit_rest (the sum of what each
// amount has beyond its cents, 0 for amounts in whole cents) and line_count.
// Rows whose line_count falls to 0 are removed.
//
// They are not schema steps (the schema version never changes) and hold no
// figure of their own: dropping them loses nothing, and the next open builds
// them again from the journal lines.
#pragma once

#include <string_view>

namespace qv::db {

class Connection;

// Names of the derived objects (tables then triggers), all starting "qv_perf_".
inline constexpr std::string_view kLedgerTotalsObjects[] = {
    "qv_perf_ledger_day_totals",         "qv_perf_ledger_month_totals",
    "qv_perf_ledger_line_added",         "qv_perf_ledger_line_removed",
    "qv_perf_ledger_line_changed",       "qv_perf_ledger_entry_added",
    "qv_perf_ledger_entry_removed",      "qv_perf_ledger_entry_moved",
};

// At open, in one write transaction: creates the tables and triggers that are
// missing, and fills the tables from the journal lines when they were just
// made, when a trigger was missing, or when their line count differs from
// journal_entry_lines (a writer that bypassed the triggers). A failure (a
// read-only or busy file) is written to standard error and rolled back; the
// figures then come from the journal lines directly.
void create_ledger_totals(Connection& conn);

// Empties both tables and fills them again from the journal lines. The caller
// runs it inside a write transaction. False (with nothing reported) when a
// statement fails.
bool rebuild_ledger_totals(Connection& conn);

// True when both tables and all six triggers are in the file, so the tables
// can answer for the journal lines. Reads the schema only.
bool ledger_totals_ready(Connection& conn);

}  // namespace qv::db
