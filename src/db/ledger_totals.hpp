// The ledger's derived per-account totals: two tables kept by the file itself
// (SQLite triggers on journal_entries and journal_entry_lines), so every
// writer of journal lines keeps them true, this program's posting paths,
// another connection and another copy of the program alike.
//
//   qv_perf_ledger_day_totals(entry_date, account_id, ...)    one row per day
//   qv_perf_ledger_month_totals(month, account_id, ...)       one row per month
//   qv_perf_ledger_year_totals(year, account_id, ...)         one row per year
//
// A row holds, over the lines on the books (db/posted_lines.hpp: a draft's
// lines are in no row; posting it brings them in, unposting or deleting it
// takes them out) of its account and date (day: the entry's entry_date,
// month: its first seven characters, year: its first four; a line whose entry row is missing
// counts under the date ''), debit_cents / credit_cents (the sum of
// each amount rounded to whole cents, integers: no drift however many lines
// are added and taken away), debit_rest / credit_rest (the sum of what each
// amount has beyond its cents, 0 for amounts in whole cents) and line_count.
// Rows whose line_count falls to 0 are removed.
//
//   qv_perf_ledger_location_day_totals(entry_date, account_id, location_id, ...)
//   qv_perf_ledger_location_month_totals(month, account_id, location_id, ...)
//
// hold the same sums over the lines that have a location, one row per
// account and location; a line without one is only in the plain tables (its
// account's sums there less the located rows). The ledger's triggers put
// each line and entry with a location through two step tables
// (qv_perf_ledger_location_line_step, _entry_step, empty outside the one
// statement), whose triggers keep these. An entry added after lines that
// name it goes through one more (qv_perf_ledger_entry_added_step) likewise,
// and so does every counted line added or removed
// (qv_perf_ledger_line_added_step, _line_removed_step).
//
// Another table, qv_perf_ledger_totals_pending, is empty outside a paused
// write (see pause_ledger_totals).
//
// They are not schema steps (the schema version never changes) and hold no
// figure of their own: dropping them loses nothing, and the next open builds
// them again from the journal lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "db/db_error.hpp"

namespace qv::db {

class Connection;

// Names of the derived objects (tables then triggers), all starting "qv_perf_".
inline constexpr std::string_view kLedgerTotalsObjects[] = {
    "qv_perf_ledger_day_totals",
    "qv_perf_ledger_month_totals",
    "qv_perf_ledger_year_totals",
    "qv_perf_ledger_location_day_totals",
    "qv_perf_ledger_location_month_totals",
    "qv_perf_ledger_totals_pending",
    "qv_perf_ledger_location_line_step",
    "qv_perf_ledger_location_entry_step",
    "qv_perf_ledger_entry_added_step",
    "qv_perf_ledger_line_added_step",
    "qv_perf_ledger_line_removed_step",
    "qv_perf_ledger_line_added",
    "qv_perf_ledger_line_removed",
    "qv_perf_ledger_line_changed",
    "qv_perf_ledger_entry_added",
    "qv_perf_ledger_entry_removed",
    "qv_perf_ledger_entry_moved",
    "qv_perf_ledger_location_line_changed",
    "qv_perf_ledger_on_line_added",
    "qv_perf_ledger_on_line_removed",
    "qv_perf_ledger_location_on_line_added",
    "qv_perf_ledger_location_on_line_removed",
    "qv_perf_ledger_location_on_entry_moved",
    "qv_perf_ledger_on_entry_added",
};

// At open, in one write transaction: creates the tables and triggers that are
// missing, and fills the tables from the journal lines when they were just
// made, when a trigger was missing, or when their line count differs from
// the journal lines on the books (a writer that bypassed the triggers). A
// file last kept by a build whose triggers counted drafts has the drafts'
// lines taken out of its accounts' running balances too (that build's
// posting moved them), in the same transaction. A failure (a
// read-only or busy file) is written to standard error and rolled back; the
// figures then come from the journal lines directly. True when the tables
// were filled again because their line count disagreed (other derived
// figures kept by triggers are then out of date too).
bool create_ledger_totals(Connection& conn);

// Empties the tables and fills them again from the journal lines. The caller
// runs it inside a write transaction. False (with nothing reported) when a
// statement fails.
bool rebuild_ledger_totals(Connection& conn);

// True when the tables and all their triggers are in the file, so the tables
// can answer for the journal lines. Reads the schema only.
bool ledger_totals_ready(Connection& conn);

// A long write (a batch of import units) can put off the totals' share of
// the lines it writes: the triggers' four statements per line become one
// grouped pass at its end.
//
// pause_ledger_totals, inside the writer's own open transaction (false and
// nothing done otherwise, or when the file has no totals): every line written
// from then on is pending, left out of the totals and ignored by the triggers
// when it is changed or removed again. flush_ledger_totals, before that
// transaction commits: adds the pending lines as they then are (under their
// entries' dates of that moment) and ends the pause; true when there was
// none, else the database's error. The mark (a row of qv_perf_ledger_totals_pending) is written and
// removed inside the one transaction, so no other connection ever sees it,
// and a rollback takes it away with the lines. While paused the totals lag
// behind the lines the transaction wrote: nothing in it may read them.
// After a failed flush the transaction must be rolled back.
//
// The accounts' running balances (accounts.current_balance) wait for the
// flush the same way: the posting functions leave out the moves of pending
// lines (ledger_totals_pause_mark tells them which), and the flush moves
// each account by its pending lines as they then are, in whole cents, and
// rounds the sum to the cent as every posting does. Balances lag while
// paused, like the totals. A draft's lines move no balance (posting the
// draft, even by another writer, moves them then: the entry trigger does).
bool pause_ledger_totals(Connection& conn);
DbResult<void> flush_ledger_totals(Connection& conn);

// The open transaction's pause mark: lines with a greater id are pending.
// None when the transaction is not paused (no transaction, no mark, or a
// file without the totals' tables).
std::optional<std::int64_t> ledger_totals_pause_mark(Connection& conn);

}  // namespace qv::db
