#include "models/labels/invoice_labels.hpp"

namespace qv::models {

InvoiceLabels default_invoice_labels() { return InvoiceLabels{}; }

}  // namespace qv::models
