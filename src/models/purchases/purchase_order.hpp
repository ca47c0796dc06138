// A purchase order with its lines as it crosses the command boundary. Amounts
// are stored as sent; the store keeps the received and billed quantities.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/declare.hpp"
#include "models/documents/line_attribute.hpp"
#include "models/purchases/purchase_args.hpp"

namespace qv::models {

// One ordered line (13 fields, in this order).
struct PurchaseOrderLineItem {
    std::optional<std::int64_t> id;                 // none for a new line
    std::optional<std::int64_t> purchase_order_id;  // ignored when saved
    std::optional<std::int64_t> product_id;
    std::optional<std::string> product_name;        // filled when read: the product's name
    std::string description;                        // required
    std::optional<std::string> vendor_item_number;
    std::vector<LineAttribute> attributes;          // defaults to empty
    double quantity = 0.0;                          // required
    double unit_price = 0.0;                        // required
    double received_quantity = 0.0;                 // required
    double billed_quantity = 0.0;                   // defaults to 0
    double line_total = 0.0;                        // required
    std::int32_t line_order = 0;                    // required; position from 0
    std::optional<std::int64_t> class_id;           // defaults to absent; the bill line's class
    std::optional<std::int64_t> location_id;        // defaults to absent; the bill line's location
};
QV_JSON_RECORD_DECLARE(PurchaseOrderLineItem);

// One purchase order (21 fields, in this order).
struct PurchaseOrder {
    std::optional<std::int64_t> id;          // absent on create
    std::string po_number;                   // required; unique among orders
    std::int64_t vendor_id = 0;              // required
    std::optional<std::string> vendor_name;  // filled when read: the vendor's company name
    std::string order_date;                  // required
    std::optional<std::string> expected_date;
    PurchaseOrderStatus status = PurchaseOrderStatus::Draft;  // required
    double subtotal = 0.0;                   // required
    double tax_amount = 0.0;                 // required
    double total = 0.0;                      // required
    std::optional<std::string> shipping_address;
    std::optional<std::string> shipping_method;
    std::optional<std::string> terms;
    std::optional<std::string> notes;
    std::optional<std::string> approved_by;
    std::optional<std::string> approved_at;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    std::vector<PurchaseOrderLineItem> line_items;  // defaults to empty; in line_order
    // The stored edit version, given with a single purchase order read
    // (get_purchase_order) so that an edit form can send it back as
    // expected_row_version; never stored from a record. Absent elsewhere.
    std::optional<std::int64_t> row_version;
    std::optional<std::int64_t> project_id;  // defaults to absent; the project a bill of it is charged to
};
QV_JSON_RECORD_DECLARE(PurchaseOrder);

// A stored status word, ASCII case ignored: "sent", "partial", "received",
// "cancelled"; "draft" and any other text give draft. Never fails.
PurchaseOrderStatus parse_purchase_order_status(std::string_view stored);

}  // namespace qv::models
