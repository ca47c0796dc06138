// Case mapping of UTF-8 text, one code point at a time (the simple mappings
// of the Unicode character database, as the C library's UTF-8 locale holds
// them: "eur" -> "EUR", "é" -> "É", "Ω" -> "ω"). Bytes that are not
// well-formed UTF-8 are copied unchanged.
#pragma once

#include <string>
#include <string_view>

namespace qv::util {

std::string to_upper_utf8(std::string_view text);
std::string to_lower_utf8(std::string_view text);

}  // namespace qv::util
