/*
 * Joins the parts that are not blank, writing the separator only once text precedes it: "Bill 7",
 * " ", "Acme " gives "Bill 7 - Acme".
 */
#include "util/posting_description.hpp"

#include "util/text.hpp"

namespace qv::util {

std::string posting_description(std::initializer_list<std::string_view> parts, std::string_view separator) {
    std::string out;
    for (std::string_view part : parts) {
        const std::string_view kept = trim_blanks(part);
        if (kept.empty()) continue;
        if (!out.empty()) out += separator;
        out += kept;
    }
    return out;
}

}  // namespace qv::util
