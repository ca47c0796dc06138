// Lower-casing of UTF-8 text with the full Unicode mapping (root locale, so
// no language-specific rules): "Émile" → "émile", "ẞ" → "ß". Invalid UTF-8
// sequences become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace qv::util {

std::string unicode_lower(std::string_view text);

}  // namespace qv::util
