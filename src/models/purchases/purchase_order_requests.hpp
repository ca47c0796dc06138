// The records around a purchase order that are not the order itself: the list
// filter and list row, the receipt of goods with its items, and the argument
// wrappers of the purchase-order commands of the LAN host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/declare.hpp"
#include "models/purchases/bill.hpp"
#include "models/purchases/purchase_args.hpp"
#include "models/purchases/purchase_order.hpp"
#include "models/purchases/vendor_credit.hpp"

namespace qv::models {

// The lower-case word stored and sent for a status.
std::string_view purchase_order_status_word(PurchaseOrderStatus status);

// The order list's filter; each present field narrows the list. `status` is
// compared with the stored word exactly as sent.
struct PurchaseOrderFilter {
    std::optional<std::int64_t> vendor_id;
    std::optional<std::string> status;
    std::optional<std::string> date_from;  // order_date on or after, as text
    std::optional<std::string> date_to;    // order_date on or before, as text
};
QV_JSON_RECORD_DECLARE(PurchaseOrderFilter);

// One row of an order list (10 keys, in this order).
struct PurchaseOrderSummary {
    std::int64_t id = 0;
    std::string po_number;
    std::int64_t vendor_id = 0;
    std::string vendor_name;
    std::string order_date;
    std::optional<std::string> expected_date;
    PurchaseOrderStatus status = PurchaseOrderStatus::Draft;
    double total = 0.0;
    double items_received = 0.0;  // sum of the lines' received quantities
    double items_ordered = 0.0;   // sum of the lines' ordered quantities
};
QV_JSON_RECORD_DECLARE(PurchaseOrderSummary);
using PurchaseOrderListEntry = PurchaseOrderSummary;

// A delivery against an order: one item per order line received.
struct ReceiveItemsRequest {
    std::int64_t purchase_order_id = 0;  // required
    std::string receipt_date;            // required
    std::optional<std::string> received_by;
    std::optional<std::string> notes;
    std::vector<ReceiveItemEntry> items;  // required (may be empty)
};
QV_JSON_RECORD_DECLARE(ReceiveItemsRequest);

// One item of a recorded delivery; `description` is the order line's current one.
struct PurchaseOrderReceiptItem {
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> receipt_id;
    std::int64_t line_item_id = 0;
    double quantity_received = 0.0;
    std::optional<std::string> description;
};
QV_JSON_RECORD_DECLARE(PurchaseOrderReceiptItem);

// One recorded delivery (8 keys, in this order); `bill_id` is set when it was
// received with the vendor's invoice.
struct PurchaseOrderReceipt {
    std::int64_t id = 0;
    std::int64_t purchase_order_id = 0;
    std::string receipt_date;
    std::optional<std::string> received_by;
    std::optional<std::string> notes;
    std::optional<std::int64_t> bill_id;
    std::optional<std::string> created_at;
    std::vector<PurchaseOrderReceiptItem> items;
};
QV_JSON_RECORD_DECLARE(PurchaseOrderReceipt);

// Remote argument records of the purchase-order commands.
struct PurchaseOrderArgs {
    PurchaseOrder order;                              // required
    std::optional<std::int64_t> expected_row_version; // defaults to absent
};
QV_JSON_RECORD_DECLARE(PurchaseOrderArgs);

struct PurchaseOrderListArgs {
    PurchaseOrderFilter filter;  // defaulted: missing is the empty filter (every order); null is refused
};
QV_JSON_RECORD_DECLARE(PurchaseOrderListArgs);

struct PoStatusArgs {
    std::int64_t id = 0;  // required
    std::string status;   // required
    std::optional<std::int64_t> expected_row_version;  // the version the client read; absent: unchecked
};
QV_JSON_RECORD_DECLARE(PoStatusArgs);

struct OrderIdArgs {
    std::int64_t order_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(OrderIdArgs);

struct ReceiveItemsArgs {
    ReceiveItemsRequest request;  // required
};
QV_JSON_RECORD_DECLARE(ReceiveItemsArgs);

struct BillFromOrderArgs {
    BillFromOrderRequest request;  // required
};
QV_JSON_RECORD_DECLARE(BillFromOrderArgs);

}  // namespace qv::models
