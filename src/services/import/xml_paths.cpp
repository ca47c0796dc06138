/*
 * Reads text out of an element tree by child names, whatever their ASCII letter case. The address
 * helpers go through the path lookup, so they share its trimming and its rule that blank text
 * counts as none.
 */
#include "services/import/xml_paths.hpp"

#include "util/text.hpp"
#include "util/unicode_space.hpp"

namespace qv::imports {

const XmlElement* find_child_ignore_case(const XmlElement& element, std::string_view name) {
    for (const auto& c : element.children)
        if (util::ascii_iequal(c.name, name)) return &c;
    return nullptr;
}

std::optional<std::string> xml_path_text(const XmlElement& element, const std::vector<std::string_view>& path) {
    const XmlElement* at = &element;
    for (auto step : path) {
        // Follows the first match only: if the first of two equally named children lacks the next
        // step, the second is not tried.
        at = find_child_ignore_case(*at, step);
        if (!at) return std::nullopt;
    }
    const std::string_view t = util::trim_unicode_space(at->text);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

std::optional<std::string> xml_numbered_text(const XmlElement& element, int number) {
    const std::string name = "Addr" + std::to_string(number);
    return xml_path_text(element, {name});
}

std::optional<std::string> xml_address_line(const XmlElement& element, int number,
                                            const std::vector<std::string>& used) {
    auto t = xml_numbered_text(element, number);
    if (!t) return t;
    for (const auto& u : used)
        if (util::ascii_iequal(*t, u)) return std::nullopt;
    return t;
}

}  // namespace qv::imports
