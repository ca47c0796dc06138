// The lines an invoice made from a sales order bills, and the order list's
// figure of what is left to invoice of an order.
#pragma once

#include <vector>

#include "app_error.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/sales_lines.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db

namespace qv::sales {

struct SalesTaxChain;

// An order line's quantity still to invoice (a negative difference is 0).
double remaining_quantity(const models::SalesOrderLineItem& l);

// The invoice line billing `quantity` of order line `l`, before the tax rule:
// its product, service, description, attributes, price, discounts, rate and
// order, the quantity, the order line's id, and as the rule's input the order
// line's stored tax shared out by quantity (to cents).
models::InvoiceLineItem order_invoice_line(const models::SalesOrderLineItem& l, double quantity);

// Charges an order invoice's lines by the tax rule as it stands today
// (`chain`: the customer's, the order naming no rate of its own), on each
// invoiced quantity's own net (invoice_line_net), not the order line's tax
// shared out, less each line's share of the invoice's `discount_percent`
// (reprice_line_taxes). A line the order sold untaxed (neither rate nor tax)
// stays untaxed, whatever the customer: the invoice bills what was sold.
Status charge_order_invoice_lines(db::Database& db, const SalesTaxChain& chain,
                                  std::vector<models::InvoiceLineItem>& lines, double discount_percent);

// What is left to invoice of an order that has invoices (not void) made from
// it: the order's total less theirs, in cents, never below 0. The order's own
// total, not its rest re-priced, so what was invoiced and what is left add up
// to the order to the cent.
double order_total_left_to_invoice(double order_total, double invoiced_total);

// What is left to invoice of an order none of whose invoices stands (its
// quantities stored invoiced, or nothing invoiced), in the order's own figures, to cents:
// of each line with more than kOrderQuantityTolerance left, that rest's share
// of the line's net (to cents) and of its stored tax (as order_invoice_line
// shares it out); the order's `discount_percent` taken off the nets as the
// order's total takes it (to cents); plus `freight_left`. An order nothing
// was invoiced of leaves its total; the tax is only what the order holds
// (a tax its lines do not carry is not added), so the figure never exceeds
// the order.
double order_left_to_invoice(const std::vector<models::SalesOrderLineItem>& lines, double discount_percent,
                             double freight_left);

// The part of an order's freight (`order_freight`, money) that the next
// invoice made from order `order_id` bills: the order's freight less the
// freight stored on the order's invoices that are not void, to cents, so the
// order's freight is billed once across all its invoices (normally all on the
// first, none on later ones; again on the next one when the invoice that
// carried it is voided). Never more than the order's freight nor of the other
// sign: an invoice edited to carry more leaves 0. A failed read is a database
// error. Read on `conn` so it sees the caller's transaction.
Result<double> unbilled_order_freight(db::Connection& conn, std::int64_t order_id, double order_freight);

// The same rule on figures already read: `order_freight` less `invoiced`.
double freight_left_to_bill(double order_freight, double invoiced);

}  // namespace qv::sales
