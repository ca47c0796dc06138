// The cash-basis statements' kept figures for what bills cost in cash: each
// bill's payments, its prepayment applications and the part of its
// amount_paid without payment rows, spread over the bill's expense shares,
// kept by the file itself (SQLite triggers on bills, their lines, their
// journal lines, their payments and the vendor credits applied to them), so
// every writer keeps them true.
//
//   qv_perf_billpaid_day_totals(paid_date, account_id, location_key, ...)
//   qv_perf_billpaid_month_totals(month, account_id, location_key, ...)
//
// A bill whose total is over half a cent brings in, under the date each
// carries: each of its payments (payment_date, amount); each application of
// a prepayment credit to it (applied_date, amount); and, when its status is
// 'paid' or 'partial' and amount_paid (NULL as 0) less the sum of all its
// payments is over half a cent, that difference (under bill_date). A part of
// amount a is spread as the cash-basis statements spread it: group × (a ÷
// total) for each group of the bill's shares, which are the debits over 0
// of its journal entry per account and location when it names an entry,
// else its lines' line_total per account and location. Parts without a date
// are not kept (no period holds them).
//
// account_id is the group's account (its number, name and category are read
// when reading, so a change to an account moves nothing here; the statements
// take the expense accounts). Account 0, location -1 counts the settlements
// without payment rows (amount 0, part_count their number). location_key is
// the group's location_id, -1 for none.
//
// A row holds its parts' amounts as amount_cents (each part rounded to whole
// cents, summed as integers) and amount_rest (what each has beyond its
// cents), and part_count; a row whose part_count falls to 0 is removed.
// Vendor refunds are not here (the statements read those few entries
// directly).
//
// A change takes away what it touches as it stood and adds it as it stands
// (a new row: the bill without it, then with it, both read after the row is
// written, so a row a conflict clause leaves out moves nothing): a payment
// written, changed or removed, that payment and its bill's part without
// payment rows; a bill's new date, status or amount_paid, that part only;
// any other change (the bill's total, id or entry, its lines, postings or
// applications, a credit's prepayment mark) the whole bill. The work tables
// the triggers pass rows through are empty outside a write, and
// qv_perf_billpaid_pending outside a paused batch (see
// pause_bill_paid_totals). The tables hold no figure of their own: dropping them (or
// any of their triggers) loses nothing, and the next open builds them again.
#pragma once

#include <string_view>

#include "db/db_error.hpp"

namespace qv::db {

class Connection;

// Names of the derived objects (each table before what names it), all
// starting "qv_perf_billpaid_".
inline constexpr std::string_view kBillPaidTotalsObjects[] = {
    "qv_perf_billpaid_day_totals",
    "qv_perf_billpaid_month_totals",
    "qv_perf_billpaid_amounts",
    "qv_perf_billpaid_shares",
    "qv_perf_billpaid_scratch",
    "qv_perf_billpaid_step",
    "qv_perf_billpaid_held",
    "qv_perf_billpaid_pending",
    "qv_perf_billpaid_on_step",
    "qv_perf_billpaid_payment_added",
    "qv_perf_billpaid_payment_removing",
    "qv_perf_billpaid_payment_removed",
    "qv_perf_billpaid_payment_leaving",
    "qv_perf_billpaid_payment_arrived",
    "qv_perf_billpaid_applied_added",
    "qv_perf_billpaid_applied_removing",
    "qv_perf_billpaid_applied_removed",
    "qv_perf_billpaid_applied_leaving",
    "qv_perf_billpaid_applied_arrived",
    "qv_perf_billpaid_credit_added",
    "qv_perf_billpaid_credit_removing",
    "qv_perf_billpaid_credit_removed",
    "qv_perf_billpaid_credit_leaving",
    "qv_perf_billpaid_credit_arrived",
    "qv_perf_billpaid_line_added",
    "qv_perf_billpaid_line_removing",
    "qv_perf_billpaid_line_removed",
    "qv_perf_billpaid_line_leaving",
    "qv_perf_billpaid_line_arrived",
    "qv_perf_billpaid_posted_added",
    "qv_perf_billpaid_posted_removing",
    "qv_perf_billpaid_posted_removed",
    "qv_perf_billpaid_posted_leaving",
    "qv_perf_billpaid_posted_arrived",
    "qv_perf_billpaid_bill_added",
    "qv_perf_billpaid_bill_removing",
    "qv_perf_billpaid_bill_leaving",
    "qv_perf_billpaid_bill_arrived",
};

// At open, in one write transaction: when any object is missing or its text
// differs, drops and makes them all again; then, or when `refill`, fills the
// tables from the bills. A failure (a read-only or busy file) is written to
// standard error and rolled back; the statements then read the bills.
void create_bill_paid_totals(Connection& conn, bool refill = false);

// Empties both tables and fills them again from the bills, their shares,
// payments and applications. The caller runs it inside a write
// transaction. False when a statement fails.
bool rebuild_bill_paid_totals(Connection& conn);

// True when the tables and every trigger are in the file. Reads the schema only.
bool bill_paid_totals_ready(Connection& conn);

// A batch of its own can put off the bills it writes, as
// pause_receipt_totals puts off its invoices: while paused, every bill with
// an id above the highest there is or has been is left out of the tables,
// whatever is written to it, its lines, postings, payments or applications
// meanwhile; flush_bill_paid_totals, before the commit, adds those bills as
// they then stand and ends the pause (a failure: roll the transaction back).
bool pause_bill_paid_totals(Connection& conn);
DbResult<void> flush_bill_paid_totals(Connection& conn);

}  // namespace qv::db
