/*
 * Maps purchase orders and their lines to JSON and turns stored status text back into the enum. An
 * order carries its lines nested under line_items, and they may be left out. Status takes two
 * routes: JSON goes through the enum's word table, while stored text goes through
 * parse_purchase_order_status, which accepts anything.
 */
#include "models/purchases/purchase_order.hpp"
#include "util/text.hpp"

#include "json/record.hpp"

namespace qv::models {

// unit_price has no money flag although line_total has one; the price and the quantities are
// handled as plain numbers.
QV_JSON_RECORD(PurchaseOrderLineItem,
               field("id", &Self::id),
               field("purchase_order_id", &Self::purchase_order_id),
               field("product_id", &Self::product_id),
               field("product_name", &Self::product_name),
               field("description", &Self::description),
               field("vendor_item_number", &Self::vendor_item_number),
               field("attributes", &Self::attributes, defaulted),
               field("quantity", &Self::quantity),
               field("unit_price", &Self::unit_price),
               field("received_quantity", &Self::received_quantity),
               field("billed_quantity", &Self::billed_quantity, defaulted),
               field("line_total", &Self::line_total, money),
               field("line_order", &Self::line_order),
               field("class_id", &Self::class_id, defaulted),
               field("location_id", &Self::location_id, defaulted));

// status has no default here, so the Draft initialiser in the struct does not rescue an order sent
// without one. row_version and project_id are defaulted, so orders that lack them still read.
QV_JSON_RECORD(PurchaseOrder,
               field("id", &Self::id),
               field("po_number", &Self::po_number),
               field("vendor_id", &Self::vendor_id),
               field("vendor_name", &Self::vendor_name),
               field("order_date", &Self::order_date),
               field("expected_date", &Self::expected_date),
               field("status", &Self::status),
               field("subtotal", &Self::subtotal, money),
               field("tax_amount", &Self::tax_amount, money),
               field("total", &Self::total, money),
               field("shipping_address", &Self::shipping_address),
               field("shipping_method", &Self::shipping_method),
               field("terms", &Self::terms),
               field("notes", &Self::notes),
               field("approved_by", &Self::approved_by),
               field("approved_at", &Self::approved_at),
               field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at),
               field("line_items", &Self::line_items, defaulted),
               field("row_version", &Self::row_version, defaulted),
               field("project_id", &Self::project_id, defaulted));

// The text is lowered once and then compared as a whole word, with no trimming: "SENT" gives Sent,
// but " sent" and "canceled" give Draft.
PurchaseOrderStatus parse_purchase_order_status(std::string_view stored) {
    const std::string word = util::ascii_lower(stored);
    if (word == "sent") return PurchaseOrderStatus::Sent;
    if (word == "partial") return PurchaseOrderStatus::Partial;
    if (word == "received") return PurchaseOrderStatus::Received;
    if (word == "cancelled") return PurchaseOrderStatus::Cancelled;
    // Unknown and empty text end here together with "draft", so a caller cannot tell a real draft
    // from an unreadable status.
    return PurchaseOrderStatus::Draft;
}

}  // namespace qv::models
