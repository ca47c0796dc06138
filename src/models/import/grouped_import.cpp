/*
 * Gives the grouped import's records their JSON keys, from the parsed file to the outcome of a
 * run. The records nest: GroupedParse holds documents, and each document holds its party and its
 * lines, so a key changed in an inner record also changes the preview. The arguments of the
 * column-mapped import are bound here too. Row tallies carry the count flag and dollar totals the
 * money flag.
 */
#include "models/import/grouped_import.hpp"

#include "json/record.hpp"

namespace qv::models {

// None of these members has a value of its own to fall back on: an empty optional means the file
// gave nothing, which differs from a tax_exempt of false or payment_terms of 0. tax_rate stays
// text because it may be a name instead of a number.
QV_JSON_RECORD(PartyDetails,
               field("party_number", &Self::party_number),
               field("payment_terms", &Self::payment_terms),
               field("tax_exempt", &Self::tax_exempt),
               field("tax_rate", &Self::tax_rate),
               field("contact_name", &Self::contact_name),
               field("email", &Self::email),
               field("phone", &Self::phone),
               field("billing_address_line1", &Self::billing_address_line1),
               field("billing_address_line2", &Self::billing_address_line2),
               field("billing_city", &Self::billing_city),
               field("billing_state", &Self::billing_state),
               field("billing_postal_code", &Self::billing_postal_code),
               field("shipping_address_line1", &Self::shipping_address_line1),
               field("shipping_address_line2", &Self::shipping_address_line2),
               field("shipping_city", &Self::shipping_city),
               field("shipping_state", &Self::shipping_state),
               field("shipping_postal_code", &Self::shipping_postal_code),
               field("shipping_company", &Self::shipping_company),
               field("shipping_contact", &Self::shipping_contact),
               field("shipping_phone", &Self::shipping_phone));

// Only line_total is marked money; unit_price is not, as a price may have fractions of a cent. A
// quantity of 3 at 0.125 without discount comes to 0.375, so line_total is 0.38.
QV_JSON_RECORD(GroupedLine,
               field("description", &Self::description),
               field("vendor_item_number", &Self::vendor_item_number),
               field("attributes", &Self::attributes),
               field("quantity", &Self::quantity),
               field("unit_price", &Self::unit_price),
               field("discount_percent", &Self::discount_percent),
               field("line_total", &Self::line_total, money),
               field("product_sku", &Self::product_sku));

// The member first_line has no entry here, which is what keeps it out of the JSON; a document read
// back from JSON has first_line 0. An empty problems list marks a document that can be created.
QV_JSON_RECORD(GroupedDocument,
               field("group_key", &Self::group_key),
               field("document_number", &Self::document_number),
               field("document_date", &Self::document_date),
               field("due_date", &Self::due_date),
               field("expected_date", &Self::expected_date),
               field("ship_via", &Self::ship_via),
               field("customer_name", &Self::customer_name),
               field("vendor_name", &Self::vendor_name),
               field("party", &Self::party),
               field("customer_po_number", &Self::customer_po_number),
               field("notes", &Self::notes),
               field("terms", &Self::terms),
               field("lines", &Self::lines),
               field("total", &Self::total, money),
               field("problems", &Self::problems),
               field("already_imported", &Self::already_imported));

// These are tallies of rows or lines, not of documents. Only lines_above_header may be missing
// from input, and then reads as 0.
QV_JSON_RECORD(GroupedParse,
               field("documents", &Self::documents),
               field("skipped", &Self::skipped, count),
               field("unkeyed_rows", &Self::unkeyed_rows, count),
               field("total_rows", &Self::total_rows, count),
               field("lines_above_header", &Self::lines_above_header, count | defaulted));

// Here skipped counts documents, unlike the rows of GroupedParse. Five documents, one imported
// before and one failing, give imported 3, skipped 1 with one key, and failed 1 with one error.
QV_JSON_RECORD(GroupedImportOutcome,
               field("imported", &Self::imported, count),
               field("skipped", &Self::skipped, count),
               field("skipped_keys", &Self::skipped_keys),
               field("failed", &Self::failed, count),
               field("errors", &Self::errors),
               field("created_ids", &Self::created_ids),
               field("warnings", &Self::warnings));

QV_JSON_RECORD(ExecuteImportArgs,
               field("entity_type", &Self::entity_type),
               field("content", &Self::content),
               field("mappings", &Self::mappings));

}  // namespace qv::models
