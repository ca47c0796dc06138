// The content a recurring invoice makes each new invoice from, kept as JSON
// text in recurring_invoices.template_data, and the built-in giving labels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// One line of the template. Required: description (may be empty), quantity,
// unit_price. `service_id` is read when the text holds it (the recurring
// form writes it for a picked service; absent or null is none) and is never
// written, so the template's written form keeps its four keys.
struct InvoiceTemplateLineItem {
    std::optional<std::int64_t> product_id;
    std::string description;
    double quantity = 0;
    double unit_price = 0;
    std::optional<std::int64_t> service_id;
};
QV_JSON_RECORD_DECLARE(InvoiceTemplateLineItem);

// Required: line_items (may be empty) and discount_percent (a percent).
struct InvoiceTemplate {
    std::vector<InvoiceTemplateLineItem> line_items;
    std::optional<std::string> notes;
    std::optional<std::string> terms;
    std::optional<std::string> footer;
    double discount_percent = 0;
    std::optional<std::int64_t> tax_rate_id;
};
QV_JSON_RECORD_DECLARE(InvoiceTemplate);

}  // namespace qv::models
