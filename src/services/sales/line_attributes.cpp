/*
 * Turns a line's attributes into the text to store, dropping blank ones first so that an all-blank
 * list gives no value, not an empty array.
 */
#include "services/sales/line_attributes.hpp"

#include "json/json.hpp"
#include "util/text.hpp"

namespace qv::sales {

std::optional<std::string> line_attributes_json(const std::vector<models::LineAttribute>& attributes) {
    std::vector<models::LineAttribute> kept;
    for (const auto& a : attributes)
        if (!util::trim_blanks(a.label).empty() || !util::trim_blanks(a.value).empty()) kept.push_back(a);
    if (kept.empty()) return std::nullopt;
    return json::write(kept);
}

}  // namespace qv::sales
