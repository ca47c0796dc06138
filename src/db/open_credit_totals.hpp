// The dashboard's open credits, kept by the file itself (SQLite triggers on
// the customer and vendor credits and their applications), so that the
// day's figure reads a total and the few credits dated after it instead of
// every credit and application:
//
//   qv_perf_opencredit_rows(side, credit_id, last_date, cents, sure)
//   qv_perf_opencredit_totals(side, sure_cents, row_count)
//
// side is 0 for customer credits, 1 for vendor credits. A rows row stands
// for each credit that is not void and has a party, an amount and a date.
// last_date is the latest of its own date, its refund's date and its
// applications' dates (as stored; a NULL date is none). From that day on,
// what the credit leaves open (its amount less its dated applications, less
// its refund when dated) no longer changes with the day: cents holds it in
// whole cents, rounded as the agings round it, and sure is 1 when that
// rounding is certain (what is open is under a million either way), else 0
// and cents is not to be used.
// A totals row holds, for one side, the sum of cents over its rows with sure
// 1, and how many rows it has; one whose row_count falls to 0 is removed.
//
// As of a day, a side's open credits are then the total, less the sure cents
// of the rows dated after the day, plus what those and the rows not sure
// leave open that day as the ledger has it: a few rows read by index.
//
// A change to a credit (its id, party, date, amount, status or refund) or to
// an application (its credit, amount or date), or one written or deleted,
// makes its credit's row again from the ledger as it then stands; the rows'
// own triggers move the totals. The tables hold no figure of their own:
// dropping them (or any of their triggers) loses nothing, and the next open
// builds them again.
#pragma once

#include <string_view>

#include "db/db_error.hpp"

namespace qv::db {

class Connection;

// Names of the derived objects (each table before what names it), all
// starting "qv_perf_opencredit_".
inline constexpr std::string_view kOpenCreditObjects[] = {
    "qv_perf_opencredit_rows",
    "qv_perf_opencredit_rows_later",
    "qv_perf_opencredit_rows_unsure",
    "qv_perf_opencredit_totals",
    "qv_perf_opencredit_pending",
    "qv_perf_opencredit_vendor_pending",
    "qv_perf_opencredit_row_added",
    "qv_perf_opencredit_row_removed",
    "qv_perf_opencredit_customer_credit_added",
    "qv_perf_opencredit_customer_credit_changed",
    "qv_perf_opencredit_customer_credit_removed",
    "qv_perf_opencredit_customer_applied_added",
    "qv_perf_opencredit_customer_applied_changed",
    "qv_perf_opencredit_customer_applied_removed",
    "qv_perf_opencredit_vendor_credit_added",
    "qv_perf_opencredit_vendor_credit_changed",
    "qv_perf_opencredit_vendor_credit_removed",
    "qv_perf_opencredit_vendor_applied_added",
    "qv_perf_opencredit_vendor_applied_changed",
    "qv_perf_opencredit_vendor_applied_removed",
};

// At open, in one write transaction: when any object is missing or its text
// differs, drops and makes them all again; then, or when `refill`, fills the
// tables from the credits. A failure (a read-only or busy file) is written
// to standard error and rolled back; the dashboard then reads the credits.
void create_open_credit_totals(Connection& conn, bool refill = false);

// Empties both tables and fills them again from the credits. The caller runs
// it inside a write transaction. False when a statement fails.
bool rebuild_open_credit_totals(Connection& conn);

// True when the tables and every trigger are in the file and no batch of the
// open transaction has them paused: the totals hold every credit.
// Reads the schema only when it changed.
bool open_credit_totals_ready(Connection& conn);

// A batch of its own can put off the credits it writes, as
// pause_open_due_totals does: while paused, every credit (of either side)
// with an id above the highest there is or has been is left out of the
// tables, whatever is written to it or its applications meanwhile;
// flush_open_credit_totals, before the commit, makes their rows as they then
// stand and ends the pause (a failure: roll the transaction back).
bool pause_open_credit_totals(Connection& conn);
DbResult<void> flush_open_credit_totals(Connection& conn);

}  // namespace qv::db
