// Small text helpers shared by the services.
#pragma once

#include <string>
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

// `c` lowered when it is an ASCII capital A-Z; any other byte as it is.
constexpr char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// True when `a` and `b` are the same bytes apart from ASCII letter case.
constexpr bool ascii_iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

// `text` with the ASCII capitals A-Z lowered; every other byte (UTF-8 included)
// is kept as it is. For matching fixed English words and codes.
inline std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

}  // namespace qv::util
