// The cash-basis statements' kept figures for customer receipts: what each
// invoice's payments, and the part of its amount_paid without payment rows,
// bring into income, kept by the file itself (SQLite triggers on invoices,
// their lines and their payments), so every writer keeps them true.
//
//   qv_perf_receipt_day_totals(receipt_date, income_kind, income_ref, location_key, ...)
//   qv_perf_receipt_month_totals(month, income_kind, income_ref, location_key, ...)
//
// An invoice whose total (NULL as 0) is over half a cent brings in, for each
// receipt: each of its payments (under payment_date) and, when it has a
// status other than 'void' and 'draft' (a NULL status has none) and
// amount_paid less the sum of all its payments is over half a cent, that
// difference (under invoice_date; none when amount_paid is NULL). A
// receipt of amount a is spread as the cash-basis statements spread it:
//   - goods: max(subtotal − discount_amount, 0) × a ÷ total, over the
//     invoice's line groups (lines grouped by what names their income, see
//     the kinds below, and location; each group weighted by its sum of
//     line_total − tax_amount over the sum of all groups), or all of it to
//     kind 0 without location when the invoice has no lines or their sum is
//     within half a cent of 0;
//   - freight_amount × a ÷ total to kind 3, when |freight| is over half a cent;
//   - a × late_fee_amount ÷ total to kind 4, when |late fee| is over half a cent.
// NULL amounts of the invoice and its lines count as 0.
//
// income_kind / income_ref (the income account is found when reading, so a
// service's, product's or account's change moves nothing here):
//   0 / 0   sales revenue (a line naming neither a service nor a product);
//   1 / id  the line's service_id (its income account when it has one);
//   2 / id  the line's product_id (likewise), for a line without a service;
//   3 / 0   freight income;   4 / 0   other income (late fees);
//   9 / 0   a settlement without payment rows: amount 0, part_count the
//           number of such settlements.
// location_key is the line's location_id, -1 for none (kinds 3, 4, 9 and the
// all-to-sales case have none).
//
// A row holds its parts' amounts as amount_cents (each part rounded to whole
// cents, summed as integers) and amount_rest (what each has beyond its
// cents), and part_count; a row whose part_count falls to 0 is removed.
// Refunds are not here (the statements read those few entries directly).
//
// A change takes away what it touches as it stood and adds it as it stands:
// a payment written, changed or removed, that payment and its invoice's part
// without payment rows; an invoice's new date, status or amount_paid, that
// part only; any other change to an invoice's amounts, or to its lines, the
// whole invoice. The scratch and step tables the triggers pass rows through are
// empty outside a write, and qv_perf_receipt_pending outside a paused batch
// (see pause_receipt_totals). The tables are not schema steps and hold no figure
// of their own: dropping them (or any of their triggers) loses nothing, and
// the next open builds them again. Rows written into them by hand are not
// found at open.
#pragma once

#include <string_view>

#include "db/db_error.hpp"

namespace qv::db {

class Connection;

// The income_kind values (see above).
enum ReceiptIncomeKind : int {
    kReceiptSales = 0,
    kReceiptService = 1,
    kReceiptProduct = 2,
    kReceiptFreight = 3,
    kReceiptLateFee = 4,
    kReceiptSettlement = 9,
};

// Names of the derived objects (each table before the triggers that name
// it), all starting "qv_perf_receipt_".
inline constexpr std::string_view kReceiptTotalsObjects[] = {
    "qv_perf_receipt_day_totals",
    "qv_perf_receipt_month_totals",
    "qv_perf_receipt_amounts",
    "qv_perf_receipt_shares",
    "qv_perf_receipt_scratch",
    "qv_perf_receipt_pending",
    "qv_perf_receipt_step",
    "qv_perf_receipt_on_step",
    "qv_perf_receipt_payment_added",
    "qv_perf_receipt_payment_removing",
    "qv_perf_receipt_payment_removed",
    "qv_perf_receipt_payment_leaving",
    "qv_perf_receipt_payment_arrived",
    "qv_perf_receipt_line_added",
    "qv_perf_receipt_line_removing",
    "qv_perf_receipt_line_removed",
    "qv_perf_receipt_line_leaving",
    "qv_perf_receipt_line_arrived",
    "qv_perf_receipt_invoice_added",
    "qv_perf_receipt_invoice_removing",
    "qv_perf_receipt_invoice_leaving",
    "qv_perf_receipt_invoice_arrived",
};

// At open, in one write transaction: when any object is missing or its text
// differs, drops and makes them all again; then, or when `refill`, fills the
// tables from the invoices. A failure (a read-only or busy file) is written
// to standard error and rolled back; the statements then read the receipts
// from the documents.
void create_receipt_totals(Connection& conn, bool refill = false);

// Empties both tables and fills them again from the invoices, their lines
// and payments. The caller runs it inside a write transaction. False when a
// statement fails.
bool rebuild_receipt_totals(Connection& conn);

// True when the tables and every trigger are in the file. Reads the schema only.
bool receipt_totals_ready(Connection& conn);

// A batch of its own can put off the invoices it writes (as
// pause_ledger_totals puts off its journal lines). pause_receipt_totals,
// inside the writer's open transaction (false and nothing done otherwise, or
// when the file has no totals): every invoice with an id above the highest
// there is or has been is left out of the tables until the flush, whatever
// is written to it, its lines or its payments meanwhile; the others are kept
// as always. flush_receipt_totals, before that transaction commits: adds
// those invoices as they then stand and ends the pause (nothing to do when
// there was none); after a failure the transaction must be rolled back. The
// mark lives and dies inside the transaction: a rollback takes it away with
// the rows, and no other connection sees it. Nothing in the batch may read
// the tables while paused.
bool pause_receipt_totals(Connection& conn);
DbResult<void> flush_receipt_totals(Connection& conn);

}  // namespace qv::db
