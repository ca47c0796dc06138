/*
 * Turns line attributes into printable texts and maps them to JSON.
 */
#include "models/documents/line_attribute.hpp"

#include "json/record.hpp"

namespace qv::models {

std::vector<std::string> format_line_attributes(const std::vector<LineAttribute>& attributes) {
    std::vector<std::string> out;
    out.reserve(attributes.size());
    // {"Color", "Red"} becomes "Color: Red"; an empty list gives an empty result.
    for (const auto& a : attributes) out.push_back(a.label + ": " + a.value);
    return out;
}

QV_JSON_RECORD(LineAttribute, field("label", &Self::label), field("value", &Self::value));

}  // namespace qv::models
