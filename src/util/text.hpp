// Small text helpers shared by the services.
#pragma once

#include <string_view>

namespace qv::util {

// `text` without leading and trailing ASCII white space (space, tab, line
// feed, carriage return, vertical tab, form feed).
constexpr std::string_view trim_blanks(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

}  // namespace qv::util
