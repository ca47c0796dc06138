/*
 * Ties the line records of estimates, sales orders and credits, and the sales order itself, to
 * their JSON names and reading rules. The order of the fields is also the order of the array form,
 * so moving one changes what a positional sender means. An optional member may be missing by name
 * even without the defaulted flag; the flag also lets the array form end before it. SalesOrder
 * nests SalesOrderLineItem through line_items and takes its status texts from the enum here.
 */
#include "models/sales/sales_lines.hpp"

#include "json/record.hpp"

namespace qv::models {

// The array form must reach tax_rate_id, the tenth and last field without the flag, even though
// that field may be null. A line with only a description reads as quantity 1 at price 0. The tax
// and line total carry the money flag; unit_price does not and is read as a plain number.
QV_JSON_RECORD(EstimateLineItem, field("id", &Self::id), field("estimate_id", &Self::estimate_id),
               field("product_id", &Self::product_id), field("service_id", &Self::service_id, defaulted),
               field("line_order", &Self::line_order, defaulted), field("description", &Self::description),
               field("quantity", &Self::quantity, defaulted), field("unit_price", &Self::unit_price, defaulted),
               field("discount_percent", &Self::discount_percent, defaulted),
               field("tax_rate_id", &Self::tax_rate_id), field("attributes", &Self::attributes, defaulted),
               field("tax_amount", &Self::tax_amount, defaulted | money),
               field("line_total", &Self::line_total, defaulted | money),
               field("class_id", &Self::class_id, defaulted), field("location_id", &Self::location_id, defaulted));

// Here attributes is the seventh element, while an estimate line has quantity there, so the two
// array forms cannot be swapped. A missing quantity reads as 0, not 1.
QV_JSON_RECORD(SalesOrderLineItem, field("id", &Self::id), field("sales_order_id", &Self::sales_order_id),
               field("product_id", &Self::product_id), field("service_id", &Self::service_id, defaulted),
               field("line_order", &Self::line_order, defaulted), field("description", &Self::description),
               field("attributes", &Self::attributes, defaulted), field("quantity", &Self::quantity, defaulted),
               field("quantity_invoiced", &Self::quantity_invoiced, defaulted),
               field("unit_price", &Self::unit_price, defaulted),
               field("discount_percent", &Self::discount_percent, defaulted),
               field("tax_rate_id", &Self::tax_rate_id), field("tax_amount", &Self::tax_amount, defaulted | money),
               field("line_total", &Self::line_total, defaulted | money),
               field("class_id", &Self::class_id, defaulted), field("location_id", &Self::location_id, defaulted));

// These texts are the JSON form of the status, so an enumerator can be renamed freely but a
// changed text breaks data exchanged under the old one.
QV_JSON_ENUM(SalesOrderStatus, {Self::Open, "open"}, {Self::PartiallyInvoiced, "partially_invoiced"},
             {Self::Closed, "closed"}, {Self::Cancelled, "cancelled"});

// A missing status keeps the member's initial value, Open. order_number, customer_id and
// order_date are neither optional nor defaulted, so a record without one of them is refused.
// discount_percent is a rate and goes without the money flag that discount_amount has.
QV_JSON_RECORD(SalesOrder, field("id", &Self::id), field("order_number", &Self::order_number),
               field("customer_id", &Self::customer_id), field("customer_name", &Self::customer_name),
               field("estimate_id", &Self::estimate_id), field("project_id", &Self::project_id),
               field("order_date", &Self::order_date), field("expected_date", &Self::expected_date),
               field("status", &Self::status, defaulted), field("customer_po_number", &Self::customer_po_number),
               field("subtotal", &Self::subtotal, defaulted | money),
               field("tax_amount", &Self::tax_amount, defaulted | money),
               field("discount_percent", &Self::discount_percent, defaulted),
               field("discount_amount", &Self::discount_amount, defaulted | money),
               field("total", &Self::total, defaulted | money),
               field("freight_amount", &Self::freight_amount, defaulted | money), field("notes", &Self::notes),
               field("terms", &Self::terms), field("ship_via", &Self::ship_via),
               field("bill_to", &Self::bill_to, defaulted), field("ship_to", &Self::ship_to, defaulted),
               field("line_items", &Self::line_items, defaulted), field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at), field("row_version", &Self::row_version, defaulted));

// Quantity and unit_price are required, so the array form needs six elements even though the four
// before them are defaulted. A line that leaves out restock reads as false and returns nothing to
// stock.
QV_JSON_RECORD(CustomerCreditLine, field("id", &Self::id, defaulted), field("product_id", &Self::product_id, defaulted),
               field("service_id", &Self::service_id, defaulted),
               field("description", &Self::description, defaulted), field("quantity", &Self::quantity),
               field("unit_price", &Self::unit_price),
               field("income_account_id", &Self::income_account_id, defaulted),
               field("class_id", &Self::class_id, defaulted), field("location_id", &Self::location_id, defaulted),
               field("tax_rate_id", &Self::tax_rate_id, defaulted), field("restock", &Self::restock, defaulted),
               field("amount", &Self::amount, defaulted | money),
               field("tax_amount", &Self::tax_amount, defaulted | money));

// The amount has no default, so leaving it out is refused instead of passing as a credit use of 0.
QV_JSON_RECORD(CreditUse, field("credit_id", &Self::credit_id), field("invoice_id", &Self::invoice_id),
               field("amount", &Self::amount, money));

QV_JSON_RECORD(PaymentApplication, field("invoice_id", &Self::invoice_id), field("amount", &Self::amount, money));

// Quantity is a count to bill, not an amount, so it goes without the money flag.
QV_JSON_RECORD(InvoiceFromOrderLine, field("sales_order_line_item_id", &Self::sales_order_line_item_id),
               field("quantity", &Self::quantity));

}  // namespace qv::models
