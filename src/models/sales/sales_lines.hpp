// The line records of estimates, sales orders and customer credits, the
// sales order with its status, and the small line records of received
// payments and of invoicing a sales order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/documents/line_attribute.hpp"

namespace qv::models {

// One line of an estimate (15 fields). Only `description` is required; the
// array form needs the first 10 elements (through tax_rate_id).
struct EstimateLineItem {
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> estimate_id;
    std::optional<std::int64_t> product_id;
    std::optional<std::int64_t> service_id;  // defaults to absent
    std::int32_t line_order = 0;
    std::string description;                 // required
    double quantity = 1.0;                   // defaulted: 1
    double unit_price = 0;
    double discount_percent = 0;             // 10 means 10 %
    std::optional<std::int64_t> tax_rate_id;
    std::vector<LineAttribute> attributes;
    double tax_amount = 0;
    double line_total = 0;
    std::optional<std::int64_t> class_id;     // defaults to absent
    std::optional<std::int64_t> location_id;  // defaults to absent
};
QV_JSON_RECORD_DECLARE(EstimateLineItem);

// One line of a sales order (16 fields). Only `description` is required; the
// array form needs the first 12 elements (through tax_rate_id). Unlike the
// invoice and estimate lines a missing quantity is 0, and `attributes`
// follows `description`.
struct SalesOrderLineItem {
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> sales_order_id;
    std::optional<std::int64_t> product_id;
    std::optional<std::int64_t> service_id;  // defaults to absent
    std::int32_t line_order = 0;
    std::string description;                 // required
    std::vector<LineAttribute> attributes;
    double quantity = 0;                     // defaulted: 0
    double quantity_invoiced = 0;
    double unit_price = 0;
    double discount_percent = 0;
    std::optional<std::int64_t> tax_rate_id;
    double tax_amount = 0;
    double line_total = 0;
    std::optional<std::int64_t> class_id;     // defaults to absent
    std::optional<std::int64_t> location_id;  // defaults to absent
};
QV_JSON_RECORD_DECLARE(SalesOrderLineItem);

// "open", "partially_invoiced", "closed", "cancelled"; a sales order read
// without a status is open.
enum class SalesOrderStatus { Open, PartiallyInvoiced, Closed, Cancelled };
QV_JSON_ENUM_DECLARE(SalesOrderStatus);

// One sales order with its lines (25 fields). Required: order_number,
// customer_id, order_date. The array form needs all 25 elements.
struct SalesOrder {
    std::optional<std::int64_t> id;
    std::string order_number;
    std::int64_t customer_id = 0;
    std::optional<std::string> customer_name;  // output: the customer's display name
    std::optional<std::int64_t> estimate_id;
    std::optional<std::int64_t> project_id;
    std::string order_date;
    std::optional<std::string> expected_date;
    SalesOrderStatus status = SalesOrderStatus::Open;  // defaulted
    std::optional<std::string> customer_po_number;
    double subtotal = 0;
    double tax_amount = 0;
    double discount_percent = 0;
    double discount_amount = 0;
    double total = 0;
    double freight_amount = 0;
    std::optional<std::string> notes;
    std::optional<std::string> terms;
    std::optional<std::string> ship_via;
    std::optional<std::string> bill_to;  // defaults to absent
    std::optional<std::string> ship_to;  // defaults to absent
    std::vector<SalesOrderLineItem> line_items;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    // The stored edit version, given with a single sales order read
    // (get_sales_order) so that an edit form can send it back as
    // expected_row_version; never stored from a record. Absent elsewhere.
    std::optional<std::int64_t> row_version;
};
QV_JSON_RECORD_DECLARE(SalesOrder);

// One line of a customer credit (13 fields). Required: quantity and
// unit_price (the array form needs the first 6 elements); the optional fields
// also default to absent.
struct CustomerCreditLine {
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> product_id;
    std::optional<std::int64_t> service_id;
    std::string description;  // defaulted: empty
    double quantity = 0;      // required
    double unit_price = 0;    // required
    std::optional<std::int64_t> income_account_id;
    std::optional<std::int64_t> class_id;
    std::optional<std::int64_t> location_id;
    std::optional<std::int64_t> tax_rate_id;
    bool restock = false;  // true: the credited product goes back into stock
    double amount = 0;
    double tax_amount = 0;
};
QV_JSON_RECORD_DECLARE(CustomerCreditLine);

// An amount of one customer credit applied to one invoice (all required; the
// array form has exactly 3 elements).
struct CreditUse {
    std::int64_t credit_id = 0;
    std::int64_t invoice_id = 0;
    double amount = 0;  // dollars
};
QV_JSON_RECORD_DECLARE(CreditUse);

// The part of a received payment applied to one invoice (both required).
struct PaymentApplication {
    std::int64_t invoice_id = 0;
    double amount = 0;  // dollars
};
QV_JSON_RECORD_DECLARE(PaymentApplication);

// One sales order line to invoice and the quantity to put on the invoice
// (both required).
struct InvoiceFromOrderLine {
    std::int64_t sales_order_line_item_id = 0;
    double quantity = 0;
};
QV_JSON_RECORD_DECLARE(InvoiceFromOrderLine);

}  // namespace qv::models
