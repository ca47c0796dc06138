// The stored form of a document line's attributes, shared by invoices,
// estimates, sales orders and purchase orders. Its reader is
// repo::parse_line_attributes (repositories/sales/invoice_loader.hpp).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "models/labels/line_attribute.hpp"

namespace qv::sales {

// The text of a line's `attributes` column: the compact JSON array of the
// attributes whose label or value is not blank after trimming white space, in
// list order, each {"label": ..., "value": ...} as sent; none (NULL) when no
// attribute is left.
std::optional<std::string> line_attributes_json(const std::vector<models::LineAttribute>& attributes);

}  // namespace qv::sales
