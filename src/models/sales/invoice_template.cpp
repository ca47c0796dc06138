/*
 * Ties the recurring invoice's template to the JSON text it is stored as, so a renamed key would
 * no longer match templates already saved.
 */
#include "models/sales/invoice_template.hpp"

#include "json/record.hpp"
#include "models/sales/sales_notices.hpp"

namespace qv::models {

// `service_id` comes last and `defaulted`, so a four-element line still reads.
QV_JSON_RECORD(InvoiceTemplateLineItem, field("product_id", &Self::product_id),
               field("description", &Self::description), field("quantity", &Self::quantity),
               field("unit_price", &Self::unit_price),
               field("service_id", &Self::service_id, defaulted | not_written));

// `line_items` has no default here, unlike in Invoice: no lines must be given as an empty list.
QV_JSON_RECORD(InvoiceTemplate, field("line_items", &Self::line_items), field("notes", &Self::notes),
               field("terms", &Self::terms), field("footer", &Self::footer),
               field("discount_percent", &Self::discount_percent), field("tax_rate_id", &Self::tax_rate_id));

}  // namespace qv::models
