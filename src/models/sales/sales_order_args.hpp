// The sales-order list filter and list row, the request to invoice an order,
// and the argument records of the sales-order commands of the LAN host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/sales/sales_lines.hpp"

namespace qv::models {

// The sales-order list filter. The list applies customer_id, open_only
// (open and partially invoiced orders only), sort_by and sort_dir; status and
// search are read and do not narrow it. open_only is a plain flag: false when
// absent, null refused.
struct SalesOrderFilter {
    std::optional<std::int64_t> customer_id;
    std::optional<std::string> status;
    std::optional<std::string> search;
    bool open_only = false;
    std::optional<std::string> sort_by;   // "number", "date", "customer", "status", "total", "left"
    std::optional<std::string> sort_dir;  // "asc" in any case ascending, anything else descending
    // A page of the list (the rows paging rule, repositories/rows/paging.hpp);
    // both absent: every order.
    std::optional<std::int64_t> page;
    std::optional<std::int64_t> per_page;
};
QV_JSON_RECORD_DECLARE(SalesOrderFilter);

// list_sales_orders of the LAN host: absent or null filter lists everything.
struct SalesOrderListArgs {
    std::optional<SalesOrderFilter> filter;
};
QV_JSON_RECORD_DECLARE(SalesOrderListArgs);

// One row of the sales-order list (9 keys). customer_name is "" for a customer
// without any name; uninvoiced_total (cents) is what is left to invoice of the
// order: its total less what its invoices (not void) bill, else in its own
// figures (order_left_to_invoice); an order nothing was invoiced of leaves
// its total.
struct SalesOrderSummary {
    std::int64_t id = 0;
    std::string order_number;
    std::int64_t customer_id = 0;
    std::string customer_name;
    std::string order_date;
    std::optional<std::string> expected_date;
    SalesOrderStatus status = SalesOrderStatus::Open;
    double total = 0;
    double uninvoiced_total = 0;
};
QV_JSON_RECORD_DECLARE(SalesOrderSummary);

// What to invoice from one order. Required: sales_order_id, invoice_date; the
// array form needs the first 3 elements (through due_date). An empty `lines`
// invoices everything still open on the order.
struct InvoiceFromOrderRequest {
    std::int64_t sales_order_id = 0;
    std::string invoice_date;                   // "%Y-%m-%d"
    std::optional<std::string> due_date;        // none: from the customer's terms
    std::optional<std::string> invoice_number;  // none: the next invoice number
    std::vector<InvoiceFromOrderLine> lines;
};
QV_JSON_RECORD_DECLARE(InvoiceFromOrderRequest);

// create_sales_order / update_sales_order of the LAN host.
struct SalesOrderArgs {
    SalesOrder order;  // required
    std::optional<std::int64_t> expected_row_version;
};
QV_JSON_RECORD_DECLARE(SalesOrderArgs);

// create_invoice_from_sales_order of the LAN host (1 element).
struct InvoiceFromOrderArgs {
    InvoiceFromOrderRequest request;
};
QV_JSON_RECORD_DECLARE(InvoiceFromOrderArgs);

}  // namespace qv::models
