// The derived sums of the cash-basis figures' direct-cash lines: tables kept
// by the file itself (SQLite triggers on journal_entries, journal_entry_lines,
// accounts and account_types), so every writer keeps them true.
//
//   qv_perf_cash_line_day_totals(entry_date, account_id, located, location_key, ...)
//   qv_perf_cash_line_month_totals(month, account_id, located, location_key, ...)
//
// A direct-cash line is a line of a revenue or expense account (its account
// type's category) whose entry row exists and
//   - has no source, a direct-cash source ('', 'manual', 'sales_receipt',
//     'bank_register', 'bank_transaction', 'deposit', 'returned_check',
//     'returned_received_payment', 'mileage_reimbursement'), or is a
//     'reversal' of another entry that exists and has one of those, and
//   - has a line of a cash and bank (type 1) or credit card (type 7) account.
// A row holds, over the direct-cash lines of its date (day: the entry's
// entry_date, month: its first seven characters), account and location
// (located 0 with location_key 0 for lines without one, else located 1 and
// the line's location_id as stored), debit_cents / credit_cents (the sum of
// each amount rounded to whole cents), debit_rest / credit_rest (the sum of
// what each has beyond its cents) and line_count; rows whose line_count falls
// to 0 are removed. qv_perf_cash_line_count holds one row: the number of
// journal lines of cash, card, income and expense accounts the triggers have
// counted, checked at open against the lines themselves.
//
// An account's or an account type's change of type, category or id fills the
// tables again from the journal lines (a rare write; every line may change
// side). They are not schema steps and hold no figure of their own: dropping
// them loses nothing, and the next open builds them again.
#pragma once

#include <string_view>

namespace qv::db {

class Connection;

// Names of the derived objects (tables then triggers), all starting "qv_perf_cash_line".
inline constexpr std::string_view kCashLineTotalsObjects[] = {
    "qv_perf_cash_line_day_totals",      "qv_perf_cash_line_month_totals",  "qv_perf_cash_line_count",
    "qv_perf_cash_line_added",           "qv_perf_cash_line_removed",       "qv_perf_cash_line_changed",
    "qv_perf_cash_line_entry_added",     "qv_perf_cash_line_entry_removed", "qv_perf_cash_line_entry_changed",
    "qv_perf_cash_line_account_added",   "qv_perf_cash_line_account_removed", "qv_perf_cash_line_account_changed",
    "qv_perf_cash_line_type_added",      "qv_perf_cash_line_type_removed",  "qv_perf_cash_line_type_changed",
};

// At open, after create_ledger_totals, in one write transaction: creates the
// tables and triggers that are missing, and fills the tables from the journal
// lines when they were just made, when an object differs from this build's,
// or when the lines counted differ from journal_entry_lines (a writer that
// bypassed the triggers). A failure (a read-only or busy file) is written to
// standard error and rolled back; the figures then come from the journal
// lines directly.
void create_cash_line_totals(Connection& conn);

// Empties the tables and fills them again from the journal lines. The caller
// runs it inside a write transaction. False when a statement fails.
bool rebuild_cash_line_totals(Connection& conn);

// True when every table and trigger is in the file, so the tables can answer
// for the journal lines. Reads the schema only.
bool cash_line_totals_ready(Connection& conn);

}  // namespace qv::db
