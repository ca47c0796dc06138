// A labelled detail of a document line (for example Color: Red), printed under
// the line's description.
#pragma once

#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

struct LineAttribute {
    std::string label;
    std::string value;

    bool operator==(const LineAttribute&) const = default;
};
// JSON: {"label", "value"}, both required strings (or a two-element array).
QV_JSON_RECORD_DECLARE(LineAttribute);

// One printable text per attribute, in order: label, ": ", value. Nothing is
// trimmed; an empty value still prints the label, the colon and the space.
std::vector<std::string> format_line_attributes(const std::vector<LineAttribute>& attributes);

}  // namespace qv::models
