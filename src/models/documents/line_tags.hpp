// The tags a line of a sales or purchase document carries beside its figures:
// the item (product or service) and the class and location its amount is
// reported under. Estimate, sales order, invoice, purchase order and bill
// lines each have the members of these that the document keeps; a document
// made from another (estimate to order or invoice, order to invoice, purchase
// order to bill) copies them with copy_line_tags, so a class chosen on the
// first document is the one the ledger and the by-class reports see. A line
// carried over whole (an estimate's to an order or invoice) takes its figures
// too, with copy_line_fields.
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

// copy_line_tags, then each of the figures and words both line records have:
// line_order, description, attributes, quantity, unit_price,
// discount_percent, tax_rate_id, tax_amount, line_total. Ids, the parent's id
// and what only one kind keeps (an order line's quantity invoiced) are left
// alone. Never fails.
template <class From, class To>
void copy_line_fields(const From& from, To& to) {
    copy_line_tags(from, to);
    if constexpr (requires { to.line_order = from.line_order; }) to.line_order = from.line_order;
    if constexpr (requires { to.description = from.description; }) to.description = from.description;
    if constexpr (requires { to.attributes = from.attributes; }) to.attributes = from.attributes;
    if constexpr (requires { to.quantity = from.quantity; }) to.quantity = from.quantity;
    if constexpr (requires { to.unit_price = from.unit_price; }) to.unit_price = from.unit_price;
    if constexpr (requires { to.discount_percent = from.discount_percent; })
        to.discount_percent = from.discount_percent;
    if constexpr (requires { to.tax_rate_id = from.tax_rate_id; }) to.tax_rate_id = from.tax_rate_id;
    if constexpr (requires { to.tax_amount = from.tax_amount; }) to.tax_amount = from.tax_amount;
    if constexpr (requires { to.line_total = from.line_total; }) to.line_total = from.line_total;
}

}  // namespace qv::models
