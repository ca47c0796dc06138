// Each vendor's home-currency bills, kept summed by the file itself (SQLite
// triggers on bills), so that the vendor list's balances and the bill list's
// figures of one vendor read a few rows per vendor instead of every bill:
//
//   qv_perf_vendbal_docs(bill_id, vendor_key, status_key, has_due, due_key,
//                        is_open, cents, odd, odd_due)
//   qv_perf_vendbal_totals(vendor_key, status_key, cents, odd_count,
//                          odd_due_count, bill_count)
//   qv_perf_vendbal_dues(vendor_key, has_due, due_key, cents, bill_count)
//
// A bill is kept when it names a vendor and is at home: not
// (exchange_rate > 0 AND exchange_rate <> 1), the test of
// QV_BILL_HOME_OPEN_SQL (db/open_home_sql.hpp), whose open amount of such a
// bill is its balance_due as stored. Bills in another currency (few; the
// partial index qv_perf_bills_vendor_foreign holds them by vendor) are read
// live by every reader.
//
// A docs row stands for each kept bill with what it brings to the sums
// below (is_open, odd and odd_due 1 or 0), so that a bill written over (a
// REPLACE) takes out what it brought. A totals row holds, for one vendor (vendor_key: the bill's vendor_id) and
// one status as stored (status_key: the status, 0 for none), the sums of its
// bills: cents, each balance_due in whole cents as the money helper rounds
// it (QV_MONEY_CENTS_SQL; NULL as 0); odd_count, the bills whose balance
// those cents do not stand for (not a number, past a hundred billion, or
// more than a billionth of a dollar off a whole cent: a half cent stored);
// odd_due_count, those the bill list's figures cannot take from the sums
// (a balance not a number or past a hundred billion, a due date not stored
// as text); and bill_count. A dues row holds, for one vendor and due date
// (has_due 0 and due_key 0 for none, else has_due 1 and due_key the date as
// stored), the cents and count of its bills that are open as the bill
// list's figures count them (lower(status), NULL as '', neither 'paid' nor
// 'void'). A row whose bill_count falls to 0 is removed, so the tables hold
// at most one row per vendor and status, and one per vendor and due date of
// its open bills.
//
// The list sums a vendor's cents only when its odd_count is 0: each balance
// is then its cents to within a billionth of a dollar (the float error of a
// balance worked out by subtraction), so the sum of the cents, and the
// plain SUM of the balances, round to the same cent (unless that SUM lies
// within some millionths of a dollar of a half cent, where the plain SUM's
// own result hangs on the order it adds in). The figures, summed in whole
// cents per bill, take the cents when odd_due_count is 0. A vendor with an
// odd bill is read from its bills.
//
// A bill written, deleted, or changed in its id, vendor, status, balance,
// due date or rate makes its docs row again from what it now is; the docs
// rows' own triggers move the sums (a fill or a paused batch's flush writes
// the docs rows at once and moves the sums by one per key instead). The
// tables hold no figure of their own: dropping them (or any of their
// triggers) loses nothing, and the next open builds them again.
#pragma once

#include <string_view>

#include "db/db_error.hpp"

namespace qv::db {

class Connection;

// Names of the derived objects (each table before what names it), all
// starting "qv_perf_vendbal_".
inline constexpr std::string_view kVendorBalanceObjects[] = {
    "qv_perf_vendbal_docs", "qv_perf_vendbal_totals", "qv_perf_vendbal_dues", "qv_perf_vendbal_pending",
    "qv_perf_vendbal_bulk", "qv_perf_vendbal_doc_added", "qv_perf_vendbal_doc_added_open",
    "qv_perf_vendbal_doc_removed", "qv_perf_vendbal_doc_removed_open", "qv_perf_vendbal_bill_added",
    "qv_perf_vendbal_bill_changed", "qv_perf_vendbal_bill_removed",
};

// At open, in one write transaction: when any object is missing or its text
// differs, drops and makes them all again; then, or when `refill`, fills the
// tables from the bills. A failure (a read-only or busy file, a stop or a
// kill mid-fill) is rolled back whole; the readers then read the bills.
void create_vendor_balance_totals(Connection& conn, bool refill = false);

// Empties both tables and fills them again from the bills. The caller runs
// it inside a write transaction. False when a statement fails.
bool rebuild_vendor_balance_totals(Connection& conn);

// The speed index of the bills in another currency by vendor
// (db/speed_indexes.cpp), which the readers name with INDEXED BY.
inline constexpr std::string_view kVendorForeignBillsIndex = "qv_perf_bills_vendor_foreign";

// True when the tables, every trigger and that index are in the file and no
// batch of the open transaction has the tables paused: they hold every home
// bill. Reads the schema only when it changed.
bool vendor_balance_totals_ready(Connection& conn);

// A batch of its own can put off the bills it writes, as
// pause_open_due_totals does: while paused, every bill with an id above the
// highest there is or has been is left out of the tables, whatever is
// written to it meanwhile; flush_vendor_balance_totals, before the commit,
// adds them as they then stand, by one sum per key, and ends the pause (a
// failure: roll the transaction back).
bool pause_vendor_balance_totals(Connection& conn);
DbResult<void> flush_vendor_balance_totals(Connection& conn);

}  // namespace qv::db
