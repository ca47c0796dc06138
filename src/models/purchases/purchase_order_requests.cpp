/*
 * Provides the JSON form of what surrounds a purchase order: list filter and rows, deliveries, and
 * the command arguments that wrap them. It also holds the enum-to-word direction of the status,
 * the counterpart of parse_purchase_order_status. The argument records add one outer key, such as
 * "order" or "request", around the record that does the work.
 */
#include "models/purchases/purchase_order_requests.hpp"

#include "json/record.hpp"

namespace qv::models {

// Each word returned parses back to the same status. The views point at string literals, so they
// stay valid for the life of the program.
std::string_view purchase_order_status_word(PurchaseOrderStatus status) {
    switch (status) {
        case PurchaseOrderStatus::Sent: return "sent";
        case PurchaseOrderStatus::Partial: return "partial";
        case PurchaseOrderStatus::Received: return "received";
        case PurchaseOrderStatus::Cancelled: return "cancelled";
        // Draft shares the final return with any value outside the enumerators. There is no
        // default label, so compilers that check switches can report a status added without a
        // case.
        case PurchaseOrderStatus::Draft: break;
    }
    return "draft";
}

// status is text here and not the enum, so a filter of "Sent" is read without error yet does not
// match the stored "sent".
QV_JSON_RECORD(PurchaseOrderFilter, field("vendor_id", &Self::vendor_id), field("status", &Self::status),
               field("date_from", &Self::date_from), field("date_to", &Self::date_to));

// The two item figures are quantities, not line counts: lines of 10 and 5 with 4 and 5 received
// show 9 of 15.
QV_JSON_RECORD(PurchaseOrderSummary, field("id", &Self::id), field("po_number", &Self::po_number),
               field("vendor_id", &Self::vendor_id), field("vendor_name", &Self::vendor_name),
               field("order_date", &Self::order_date), field("expected_date", &Self::expected_date),
               field("status", &Self::status), field("total", &Self::total, money),
               field("items_received", &Self::items_received), field("items_ordered", &Self::items_ordered));

QV_JSON_RECORD(ReceiveItemsRequest, field("purchase_order_id", &Self::purchase_order_id),
               field("receipt_date", &Self::receipt_date), field("received_by", &Self::received_by),
               field("notes", &Self::notes), field("items", &Self::items));

QV_JSON_RECORD(PurchaseOrderReceiptItem, field("id", &Self::id), field("receipt_id", &Self::receipt_id),
               field("line_item_id", &Self::line_item_id), field("quantity_received", &Self::quantity_received),
               field("description", &Self::description));

QV_JSON_RECORD(PurchaseOrderReceipt, field("id", &Self::id), field("purchase_order_id", &Self::purchase_order_id),
               field("receipt_date", &Self::receipt_date), field("received_by", &Self::received_by),
               field("notes", &Self::notes), field("bill_id", &Self::bill_id), field("created_at", &Self::created_at),
               field("items", &Self::items));

QV_JSON_RECORD(PurchaseOrderArgs, field("order", &Self::order),
               field("expected_row_version", &Self::expected_row_version, defaulted));
QV_JSON_RECORD(PurchaseOrderListArgs, field("filter", &Self::filter, defaulted));
// An unknown status word passes this reading because the field is text;
// parse_purchase_order_status would turn it into Draft instead of failing.
QV_JSON_RECORD(PoStatusArgs, field("id", &Self::id), field("status", &Self::status),
               field("expected_row_version", &Self::expected_row_version, defaulted));
QV_JSON_RECORD(OrderIdArgs, field("order_id", &Self::order_id));
QV_JSON_RECORD(ReceiveItemsArgs, field("request", &Self::request));
QV_JSON_RECORD(BillFromOrderArgs, field("request", &Self::request));

}  // namespace qv::models
