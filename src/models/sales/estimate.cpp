/*
 * Maps estimates, their command arguments, the list filter and the list row to JSON. A full
 * estimate carries its line items, while a list row has the customer's name and the total instead.
 */
#include "models/sales/estimate.hpp"

#include "json/record.hpp"

namespace qv::models {

// A missing optional key reads as absent with or without defaulted; for these fields the mark
// matters in the array form, which may then stop before them. discount_percent is not money: 10
// means 10 %. Without line_items the estimate reads with no lines.
QV_JSON_RECORD(Estimate, field("id", &Self::id), field("estimate_number", &Self::estimate_number),
               field("customer_id", &Self::customer_id), field("estimate_date", &Self::estimate_date),
               field("expiry_date", &Self::expiry_date), field("status", &Self::status, defaulted),
               field("subtotal", &Self::subtotal, defaulted | money),
               field("tax_amount", &Self::tax_amount, defaulted | money),
               field("discount_amount", &Self::discount_amount, defaulted | money),
               field("discount_percent", &Self::discount_percent, defaulted),
               field("total", &Self::total, defaulted | money),
               field("notes", &Self::notes), field("terms", &Self::terms), field("footer", &Self::footer),
               field("converted_to_invoice_id", &Self::converted_to_invoice_id),
               field("converted_at", &Self::converted_at), field("line_items", &Self::line_items, defaulted),
               field("created_at", &Self::created_at), field("updated_at", &Self::updated_at),
               field("row_version", &Self::row_version, defaulted),
               field("converted_to_sales_order_id", &Self::converted_to_sales_order_id, defaulted),
               field("converted_to_number", &Self::converted_to_number, defaulted));

QV_JSON_RECORD(EstimateArgs, field("estimate", &Self::estimate),
               field("expected_row_version", &Self::expected_row_version, defaulted));

QV_JSON_RECORD(EstimateIdArgs, field("estimate_id", &Self::estimate_id));

// No field is defaulted, so an object may leave out keys but an array may not be shortened. status
// is plain text here, not the enum of the estimate, so an unknown word still reads.
QV_JSON_RECORD(EstimateFilter, field("status", &Self::status), field("customer_id", &Self::customer_id),
               field("date_from", &Self::date_from), field("date_to", &Self::date_to),
               field("search", &Self::search), field("page", &Self::page), field("per_page", &Self::per_page));

// filter is itself optional, so null is accepted as well as a missing key, unlike the customer
// list's filter.
QV_JSON_RECORD(EstimateListArgs, field("filter", &Self::filter, defaulted));

QV_JSON_RECORD(EstimateListRow, field("id", &Self::id), field("estimate_number", &Self::estimate_number),
               field("customer_id", &Self::customer_id), field("customer_name", &Self::customer_name),
               field("estimate_date", &Self::estimate_date), field("expiry_date", &Self::expiry_date),
               field("status", &Self::status), field("total", &Self::total, money));

}  // namespace qv::models
