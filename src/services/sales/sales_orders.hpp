// Sales orders: the line checks and totals, the store (create, change, list,
// the invoices made from an order) and the services that cancel, close short
// or delete an order. Orders post nothing; invoicing an order is in
// sales_order_invoicing.hpp. Every check of a stored order is made on the
// order as read inside the transaction that writes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app_error.hpp"
#include "services/sales_tax/line_taxes.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct SalesOrder;
struct SalesOrderFilter;
struct SalesOrderLineItem;
struct SalesOrderSummary;
}  // namespace qv::models

namespace qv::sales {

// Validation, in order: no lines "A sales order needs at least one line"; a
// quantity not above 0 "Every line on a sales order needs a quantity greater
// than zero. To show an allowance, use a negative unit price."; lines summing
// below -0.005 "The allowances on this order come to more than the goods, so
// it totals less than nothing."
Status validate_sales_order_lines(const std::vector<models::SalesOrderLineItem>& lines);

// Line nets, taxes and totals and the order's subtotal, tax, discount and
// total (freight included), every step rounded to cents.
void compute_sales_order_totals(models::SalesOrder& order);

// Checks, the rows it names ("Line 2 tax rate 7 not found"), the line taxes
// by `taxes` (Checked: each line's tax must be within half a cent of the
// rule's, line_tax_charge with the customer's chain, else "Line item 2
// carries 8.24 of tax, but ..."; the lines take the rule's rate and tax;
// AsCharged: an import's figures kept), totals, a free "SO-" number when the
// number is blank, status open with nothing invoiced, the row and its lines,
// in one transaction (joining the caller's). `import_key`, when given, goes
// in with the row (see repo::insert_sales_order_row). Gives the stored order
// as read back.
Result<models::SalesOrder> insert_sales_order(db::Database& db, models::SalesOrder order,
                                              LineTaxes taxes = LineTaxes::Checked,
                                              std::optional<std::string_view> import_key = std::nullopt);

// "Sales order ID required" before anything is read; then in one
// transaction: NotFound, "This order has already been partly invoiced, so
// its lines can no longer be changed. Edit the invoice instead, or cancel the
// remaining quantity.", the line checks, the line taxes checked as
// insert_sales_order's Checked (a stored line sent back unchanged keeps its
// tax); the header rewritten (not status or
// estimate link) and the lines replaced with nothing invoiced. Gives the
// order as read back.
Result<models::SalesOrder> update_existing_sales_order(db::Database& db, models::SalesOrder order);

// A closed order: "This order is fully invoiced, so there is nothing left to
// cancel."; else cancelled with its number retired ("{n}-CANCELLED", ...).
Status cancel_existing_sales_order(db::Database& db, std::int64_t id);
// Refused once anything was invoiced or an invoice names the order: "Order
// {n} has been invoiced, so it stays as part of that history. Use Cancel
// Remainder to abandon what is left; that also frees the order number for a
// corrected import."; else deleted with its lines.
Status delete_existing_sales_order(db::Database& db, std::int64_t id);
// Open or partially invoiced: closed; closed: unchanged; cancelled: "This
// order was cancelled; there is nothing to close."
Status close_existing_sales_order(db::Database& db, std::int64_t id);

// The list rows of repo::query_sales_order_list, each with its
// uninvoiced_total: the order's total less the totals of its invoices that
// are not void (order_total_left_to_invoice), or for an order none of whose
// invoices stands the rest of it in its own figures (order_left_to_invoice);
// the key "left" sorting by that figure, ties by id in the same direction
// (a page in that order walks the figures the file keeps, the orders
// written since worked out again first and kept, in a write of their own:
// db/order_left_figures.hpp; inside a transaction, or on books where they
// cannot be kept, every order's figure is worked out). A failing read is
// the error.
Result<std::vector<models::SalesOrderSummary>> query_sales_orders(db::Database& db,
                                                                  const models::SalesOrderFilter& filter);
Result<std::vector<std::int64_t>> sales_order_invoice_ids(db::Database& db, std::int64_t order_id);
Result<std::vector<std::pair<std::int64_t, std::string>>> sales_order_invoice_refs(db::Database& db,
                                                                                  std::int64_t order_id);

}  // namespace qv::sales
