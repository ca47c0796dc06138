// Cleaning a label set as typed: captions trimmed of Unicode white space and
// replaced by their built-in text when nothing is left; free texts trimmed,
// and kept even when empty (so a user can remove an introduction).
#pragma once

#include <string>
#include <string_view>

#include "models/documents/invoice_labels.hpp"
#include "models/sales/sales_notices.hpp"  // GivingLabels

namespace qv::models {

// The built-in giving wording (a default-made GivingLabels).
GivingLabels default_giving_labels();

// `text` trimmed of Unicode White_Space at both ends, or `builtin` when that
// leaves nothing.
std::string label_or_default(std::string_view text, std::string_view builtin);

// Captions title .. terms; free texts intro and footer.
InvoiceLabels normalize_invoice_labels(const InvoiceLabels& labels);
// Captions statement_title, receipt_title, donor; free texts intro,
// acknowledgment, closing.
GivingLabels normalize_giving_labels(const GivingLabels& labels);

}  // namespace qv::models
