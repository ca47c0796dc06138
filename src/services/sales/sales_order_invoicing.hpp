// Invoicing a sales order: the chosen quantities (or everything still open)
// become a new invoice, the order's lines count them as invoiced and the
// order's status follows, all in one transaction.
#pragma once

#include <string>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct Invoice;
struct InvoiceFromOrderRequest;
}  // namespace qv::models

namespace qv::sales {

// A quantity in its shortest decimal form without exponent (3, 2.5, 0.125).
std::string shortest_quantity_text(double quantity);

// In one transaction, on the order as read inside it: NotFound "Sales order
// {id} not found"; cancelled "This order was cancelled; it cannot be
// invoiced."; an order with nothing left on any line (a request sent again
// once it was invoiced in full), asked for anything, "Sales order {number}
// is already fully invoiced on {invoice} (or "{a}, {b} and {c}", its invoices
// that are not void, oldest first)." and, with no such invoice, "There is
// nothing left to invoice on this order."; a line of another order "That
// line is not on this sales order"; more than is left (beyond 0.0005)
// "Cannot invoice {q} of "{description}" — only {left} of the {ordered}
// ordered is still uninvoiced. Change the order if the customer wants
// more."; nothing above 0
// "No quantities were selected to invoice."; then, when no line carries
// tax, the sales-tax rate chain on each taxable line (sales_line_tax_rate);
// every line charged by the tax rule as it stands today on its invoiced net
// (reprice_line_taxes); the order's discount percent on the invoice's own
// subtotal, and of its freight only what its earlier invoices that are not
// void have not billed (unbilled_order_freight), taxed by save_new_invoice's
// freight rule; the invoice stored and posted by save_new_invoice, the
// quantities raised (capped at the ordered quantity) and the status
// recomputed. A failure anywhere leaves no invoice.
Result<models::Invoice> invoice_from_sales_order(db::Database& db, const models::InvoiceFromOrderRequest& request);

}  // namespace qv::sales
