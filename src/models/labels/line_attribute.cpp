#include "models/labels/line_attribute.hpp"

namespace qv::models {

std::vector<std::string> format_line_attributes(const std::vector<LineAttribute>& attributes) {
    std::vector<std::string> out;
    out.reserve(attributes.size());
    for (const auto& a : attributes) out.push_back(a.label + ": " + a.value);
    return out;
}

}  // namespace qv::models
