// The cash-basis statements' kept figures for entries that move cash
// directly: two tables kept by the file itself (SQLite triggers), so every
// writer of journal entries and lines keeps them true.
//
//   qv_perf_cash_day_totals(entry_date, account_id, location_key, ...)
//   qv_perf_cash_month_totals(month, account_id, location_key, ...)
//
// A line is in them when
//   - its account's type has the category 'revenue' or 'expense';
//   - its entry exists, is posted (is_posted = 1: a draft is off the books)
//     and has a source that moves cash directly: none
//     (NULL), one of kDirectCashSources, or 'reversal' of an entry whose
//     source is none or one of those;
//   - its entry has a line on a cash and bank (type 1) or credit card
//     (type 7) account.
// A row holds those lines (outside a paused batch, see pause_cash_totals)
// of one account and location (location_key: the line's location_id, -1 for
// none) under their entry's date (day: entry_date, month: its first seven
// characters): debit_cents / credit_cents (each amount rounded to whole
// cents, summed as integers), debit_rest / credit_rest (what each amount has
// beyond its cents) and line_count. Rows whose line_count falls to 0 are
// removed. The other tables (qv_perf_cash_totals_pending, the scratch and the
// step tables the triggers pass rows through) are empty outside a write.
//
// A change to a line or an entry moves only that entry's lines (and those of
// the entries reversing it). A change to an account's type, or to a type's
// category, can change which lines count anywhere: it fills both tables again
// from all the journal lines, in the changing statement.
//
// They are not schema steps and hold no figure of their own: dropping them
// loses nothing, and the next open builds them again.
#pragma once

#include <string_view>

#include "db/db_error.hpp"

namespace qv::db {

class Connection;

// Sources of entries that move cash directly (besides none, and a reversal
// of such an entry), in BINARY order: the order the source index gives.
inline constexpr std::string_view kDirectCashSources[] = {"",
                                                          "bank_register",
                                                          "bank_transaction",
                                                          "deposit",
                                                          "manual",
                                                          "mileage_reimbursement",
                                                          "returned_check",
                                                          "returned_received_payment",
                                                          "sales_receipt"};

// Names of the derived objects (each table before the triggers that name it),
// all starting "qv_perf_cash_".
inline constexpr std::string_view kCashTotalsObjects[] = {
    "qv_perf_cash_day_totals",
    "qv_perf_cash_month_totals",
    "qv_perf_cash_totals_pending",
    "qv_perf_cash_scratch",
    "qv_perf_cash_step_line_added",
    "qv_perf_cash_line_added",
    "qv_perf_cash_on_line_added",
    "qv_perf_cash_step_line_removed",
    "qv_perf_cash_line_removed",
    "qv_perf_cash_on_line_removed",
    "qv_perf_cash_step_line_leaving",
    "qv_perf_cash_line_leaving",
    "qv_perf_cash_on_line_leaving",
    "qv_perf_cash_step_line_arrived",
    "qv_perf_cash_line_arrived",
    "qv_perf_cash_on_line_arrived",
    "qv_perf_cash_step_entry_added",
    "qv_perf_cash_entry_added",
    "qv_perf_cash_on_entry_added",
    "qv_perf_cash_step_entry_removed",
    "qv_perf_cash_entry_removed",
    "qv_perf_cash_on_entry_removed",
    "qv_perf_cash_step_entry_leaving",
    "qv_perf_cash_entry_leaving",
    "qv_perf_cash_on_entry_leaving",
    "qv_perf_cash_step_entry_arrived",
    "qv_perf_cash_entry_arrived",
    "qv_perf_cash_on_entry_arrived",
    "qv_perf_cash_entry_renumbered",
    "qv_perf_cash_account_added",
    "qv_perf_cash_account_changed",
    "qv_perf_cash_account_removed",
    "qv_perf_cash_type_added",
    "qv_perf_cash_type_changed",
    "qv_perf_cash_type_removed",
};

// At open, in one write transaction: when any object is missing or its text
// differs, drops and makes them all again; then, or when `refill` (the
// ledger totals found a writer that bypassed the triggers), fills the tables
// from the journal lines. A failure (a read-only or busy file) is written to
// standard error and rolled back; the figures then come from the journal
// lines directly.
void create_cash_totals(Connection& conn, bool refill = false);

// Empties both tables (and any pending mark) and fills them again from the
// journal lines. The caller runs it inside a write transaction. False when a
// statement fails.
bool rebuild_cash_totals(Connection& conn);

// True when the tables and every trigger are in the file. Reads the schema only.
bool cash_totals_ready(Connection& conn);

// A long write (a batch of import units) can put off these totals too, as
// pause_ledger_totals does the ledger's. pause_cash_totals, inside the
// writer's own open transaction (false and nothing done otherwise, or when
// the file has no totals), marks every line written from then on as
// pending (a row of qv_perf_cash_totals_pending): the triggers look at the
// lines before the mark only. flush_cash_totals, before that transaction
// commits, moves each entry with a pending line from its figures over the
// earlier lines to its figures over all of them, in a few grouped
// statements, and ends the pause; true when there was none, else the
// database's error, after which the transaction must be rolled back. While
// paused the totals lag behind the lines: nothing in the batch may read them.
bool pause_cash_totals(Connection& conn);
DbResult<void> flush_cash_totals(Connection& conn);

}  // namespace qv::db
