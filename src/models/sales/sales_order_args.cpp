/*
 * Maps the sales-order list and invoicing records to JSON; the argument records wrap the filter,
 * order or request that a command takes.
 */
#include "models/sales/sales_order_args.hpp"

#include "json/record.hpp"

namespace qv::models {

// status is plain text here, not the SalesOrderStatus enum, so a text outside that enum still
// reads.
QV_JSON_RECORD(SalesOrderFilter, field("customer_id", &Self::customer_id, defaulted),
               field("status", &Self::status, defaulted), field("search", &Self::search, defaulted),
               field("open_only", &Self::open_only, defaulted), field("sort_by", &Self::sort_by, defaulted),
               field("sort_dir", &Self::sort_dir, defaulted), field("page", &Self::page, defaulted),
               field("per_page", &Self::per_page, defaulted));

QV_JSON_RECORD(SalesOrderListArgs, field("filter", &Self::filter, defaulted));

QV_JSON_RECORD(SalesOrderSummary, field("id", &Self::id), field("order_number", &Self::order_number),
               field("customer_id", &Self::customer_id), field("customer_name", &Self::customer_name),
               field("order_date", &Self::order_date), field("expected_date", &Self::expected_date),
               field("status", &Self::status), field("total", &Self::total, money),
               field("uninvoiced_total", &Self::uninvoiced_total, money));

// due_date has no flag, so the array form must hold a third element, null for none, while by name
// it may be left out. Leaving out lines gives an empty list, which bills all that is still open on
// the order.
QV_JSON_RECORD(InvoiceFromOrderRequest, field("sales_order_id", &Self::sales_order_id),
               field("invoice_date", &Self::invoice_date), field("due_date", &Self::due_date),
               field("invoice_number", &Self::invoice_number, defaulted), field("lines", &Self::lines, defaulted));

QV_JSON_RECORD(SalesOrderArgs, field("order", &Self::order),
               field("expected_row_version", &Self::expected_row_version, defaulted));

QV_JSON_RECORD(InvoiceFromOrderArgs, field("request", &Self::request));

}  // namespace qv::models
