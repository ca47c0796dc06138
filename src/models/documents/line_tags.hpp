// The tags a line of a sales or purchase document carries beside its figures:
// the item (product or service) and the class and location its amount is
// reported under. Estimate, sales order, invoice, purchase order and bill
// lines each have the members of these that the document keeps; a document
// made from another (estimate to order or invoice, order to invoice, purchase
// order to bill) copies them with copy_line_tags, so a class chosen on the
// first document is the one the ledger and the by-class reports see.
#pragma once

namespace qv::models {

// Copies each of product_id, service_id, class_id and location_id that both
// line records have. Never fails; a tag only one side has is left alone.
template <class From, class To>
void copy_line_tags(const From& from, To& to) {
    if constexpr (requires { to.product_id = from.product_id; }) to.product_id = from.product_id;
    if constexpr (requires { to.service_id = from.service_id; }) to.service_id = from.service_id;
    if constexpr (requires { to.class_id = from.class_id; }) to.class_id = from.class_id;
    if constexpr (requires { to.location_id = from.location_id; }) to.location_id = from.location_id;
}

}  // namespace qv::models
