// What is left to invoice of each sales order, kept in the file so that the
// order list's pages by that figure walk an index instead of working out
// every order's figure in every new process:
//
//   qv_perf_orderleft_figures(order_id, customer_id, is_open, left_amount)
//   qv_perf_orderleft_stale(order_id)
//   qv_perf_orderleft_generation(n)
//
// The figure is the sales service's own (services/sales: what is left to
// invoice, worked out from the order, its lines and the invoices made from
// it); the file keeps no rule of it. A figures row holds an order's figure
// as last worked out, with its customer and whether the list's "open only"
// keeps it (status 'open' or 'partially_invoiced'); indexes by the figure
// alone, by is_open and by customer, each then by the figure and the id,
// give a page in either direction.
//
// The triggers only say which orders may have a figure no longer true: a
// stale row for each order written (in a column the figure, the filters or
// a list row read) or deleted, each order whose lines are
// written, each order named by an invoice written, deleted, moved to
// another order, voided or brought back, or changed in its total, tax or
// freight, each order of an invoice whose lines' tax changes, and each
// order of a customer added, renumbered or deleted (the list shows only
// orders whose customer is there). The sales service works out the stale
// orders' figures again before it reads a page, and empties the stale
// table (see services/sales/sales_orders.cpp). An overdue mark (one
// status not void for another) marks nothing.
//
// The one generation row's n moves on with every trigger that fires here
// (a write to an order's listed columns, to its lines, or to a customer's
// name included: a list row shows them) and with every change of the
// figures kept (made again at open, should the row have gone): a page read at one
// generation is the page at any moment the generation is the same (a write
// rolled back takes its move back with it).
//
// Made at open: a new set holds every order as stale, so that the first
// page by the figure works it out for each once. Dropping the tables or any
// trigger loses nothing; the next open makes them again.
#pragma once

#include <string_view>

#include "db/db_error.hpp"

namespace qv::db {

class Connection;

// Names of the derived objects (each table before what names it), all
// starting "qv_perf_orderleft_".
inline constexpr std::string_view kOrderLeftObjects[] = {
    "qv_perf_orderleft_figures",
    "qv_perf_orderleft_by_left",
    "qv_perf_orderleft_open_by_left",
    "qv_perf_orderleft_customer_by_left",
    "qv_perf_orderleft_stale",
    "qv_perf_orderleft_pending",
    "qv_perf_orderleft_generation",
    "qv_perf_orderleft_order_added",
    "qv_perf_orderleft_order_changed",
    "qv_perf_orderleft_order_removed",
    "qv_perf_orderleft_line_added",
    "qv_perf_orderleft_line_changed",
    "qv_perf_orderleft_line_removed",
    "qv_perf_orderleft_invoice_added",
    "qv_perf_orderleft_invoice_changed",
    "qv_perf_orderleft_invoice_removed",
    "qv_perf_orderleft_invoice_line_added",
    "qv_perf_orderleft_invoice_line_changed",
    "qv_perf_orderleft_invoice_line_removed",
    "qv_perf_orderleft_customer_added",
    "qv_perf_orderleft_customer_changed",
    "qv_perf_orderleft_customer_renumbered",
    "qv_perf_orderleft_customer_removed",
};

// At open, in one write transaction: when any object is missing or its text
// differs, drops and makes them all again; then, or when `refill`, every
// order is made stale, every figure dropped and the generation 0. A failure (a read-only or
// busy file) is written to standard error and rolled back; the list then
// works out every figure as it reads.
void create_order_left_figures(Connection& conn, bool refill = false);

// True when the tables and every trigger are in the file and no batch of the
// open transaction has them paused. Reads the schema only when it changed.
bool order_left_figures_ready(Connection& conn);

// A batch of its own can put off the invoices it writes, as
// pause_open_due_totals does: while paused, an invoice (or a line of one)
// with an id above the highest there is or has been marks nothing when
// written; flush_order_left_figures, before the commit, makes the orders of
// those invoices stale and ends the pause (a failure: roll the transaction
// back).
bool pause_order_left_figures(Connection& conn);
DbResult<void> flush_order_left_figures(Connection& conn);

}  // namespace qv::db
