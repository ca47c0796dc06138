// The dashboard's open documents, kept grouped by the file itself (SQLite
// triggers on invoices, bills and their payments), so that its figures read a
// row per due date instead of every open document:
//
//   qv_perf_opendue_docs(side, doc_id, due_date, cents, before_flag, from_flag,
//                        status_key, doc_date)
//   qv_perf_opendue_groups(side, has_due, due_key, status_key, all_cents,
//                          all_count, before_cents, before_count, from_cents,
//                          from_count)
//
// side is 0 for invoices, 1 for bills. A docs row stands for each open
// document (db/open_home_sql.hpp: QV_INVOICE_IS_OPEN_SQL, QV_BILL_IS_OPEN_SQL)
// with its due date as stored, its open amount at home rounded to whole cents
// as the money helper rounds it (QV_*_HOME_OPEN_SQL, QV_MONEY_CENTS_SQL; 0
// when that is NULL), and whether it is overdue when
// due before the day asked (before_flag: QV_*_OVERDUE_BEFORE_SQL) and when
// due that day or later (from_flag: QV_INVOICE_OVERDUE_FROM_SQL; 0 for
// bills), and status_key: a bill's status as stored ('' for none), so that
// the bill list's figures for one status read its groups alone; '' for
// every invoice (the overdue marks move invoices between statuses by the
// thousand, and nothing reads their groups by status). A groups row holds,
// for one side, due date (has_due 0 and due_key 0 for none, else has_due 1
// and due_key the date as stored) and status_key, keyed in that order (the
// dashboard reads a side's due dates in order, its statuses together; an
// index, qv_perf_opendue_groups_by_status, holds each status's together),
// the sums and counts of its docs rows: all of them, those with before_flag and
// those with from_flag. A groups row whose all_count falls to 0 is removed.
// Whether a document is overdue or aged then depends on the day only through
// its due date, so the day's figures come from the groups alone (those dated
// after the day, few, are read from the documents).
//
// A bill's docs row also holds its bill date as stored (doc_date; NULL for
// invoices), and qv_perf_opendue_dated(side, date_key, status_key, has_due,
// due_key, all_cents, all_count) the sums and counts of the docs rows by
// that date, status_key and due date, keyed in that order (the bill list's
// figures of a period read its days' rows; a row per day, status and due
// date however many bills), a docs row without a doc_date in none. It too
// loses a row whose all_count falls to 0. So does
// qv_perf_opendue_status_totals(side, status_key, all_cents, all_count): the
// bills' docs rows summed by status_key alone (the bill list's figures of a
// status read its total there and only its groups due from today on).
//
// A change to a document (its status, dates, amounts, rate, balance or id),
// to a payment of one in another currency (its amount or document), or a
// document written or deleted, makes its docs row again from the document as
// it then stands; the docs rows' own triggers move the groups (a paused
// batch's flush writes its documents' docs rows at once and moves their
// groups by one sum per due date instead). The tables hold
// no figure of their own: dropping them (or any of their triggers) loses
// nothing, and the next open builds them again.
#pragma once

#include <string_view>

#include "db/db_error.hpp"

namespace qv::db {

class Connection;

// Names of the derived objects (each table before what names it), all
// starting "qv_perf_opendue_".
inline constexpr std::string_view kOpenDueObjects[] = {
    "qv_perf_opendue_docs",
    "qv_perf_opendue_groups",
    "qv_perf_opendue_groups_by_status",
    "qv_perf_opendue_dated",
    "qv_perf_opendue_status_totals",
    "qv_perf_opendue_pending",
    "qv_perf_opendue_bill_pending",
    "qv_perf_opendue_bulk",
    "qv_perf_opendue_doc_added",
    "qv_perf_opendue_doc_removed",
    "qv_perf_opendue_invoice_added",
    "qv_perf_opendue_invoice_changed",
    "qv_perf_opendue_invoice_removed",
    "qv_perf_opendue_invoice_payment_added",
    "qv_perf_opendue_invoice_payment_changed",
    "qv_perf_opendue_invoice_payment_removed",
    "qv_perf_opendue_bill_added",
    "qv_perf_opendue_bill_changed",
    "qv_perf_opendue_bill_removed",
    "qv_perf_opendue_bill_payment_added",
    "qv_perf_opendue_bill_payment_changed",
    "qv_perf_opendue_bill_payment_removed",
};

// At open, in one write transaction: when any object is missing or its text
// differs, drops and makes them all again; then, or when `refill`, fills the
// tables from the documents. A failure (a read-only or busy file) is written
// to standard error and rolled back; the dashboard then reads the documents.
void create_open_due_totals(Connection& conn, bool refill = false);

// Empties both tables and fills them again from the documents. The caller
// runs it inside a write transaction. False when a statement fails.
bool rebuild_open_due_totals(Connection& conn);

// True when the tables and every trigger are in the file and no batch of the
// open transaction has them paused: the groups hold every open document.
// Reads the schema only when it changed.
bool open_due_totals_ready(Connection& conn);

// Makes the docs rows of the invoices `where` (SQL on the invoice `d`) picks
// again wherever they differ from what those invoices now are: for one write
// made with the set's invoice triggers taken out (and put back after), which
// changed no other invoice. The caller runs it inside that write's
// transaction. A failure: roll it back.
DbResult<void> refresh_open_due_invoices(Connection& conn, std::string_view where);

// For one set-based write of some invoices inside the open transaction,
// followed by refresh_open_due_invoices of those invoices: while held, the
// set's invoice triggers pass by every invoice (a pause mark below any id),
// so the write runs no trigger program per changed row and the refresh makes
// only the docs rows that differ. Only while the set is kept
// (open_due_totals_ready); false, and nothing held, otherwise or when the
// mark cannot be written (the triggers then run as before). Release before
// the commit; a failed release: roll the transaction back.
bool hold_open_due_invoice_triggers(Connection& conn);
DbResult<void> release_open_due_invoice_triggers(Connection& conn);

// A batch of its own can put off the documents it writes, as
// pause_receipt_totals does: while paused, every invoice (bill) with an id
// above the highest there is or has been is left out of the tables, whatever
// is written to it or its payments meanwhile; flush_open_due_totals, before
// the commit, makes their rows as they then stand and ends the pause (a
// failure: roll the transaction back).
bool pause_open_due_totals(Connection& conn);
DbResult<void> flush_open_due_totals(Connection& conn);

}  // namespace qv::db
