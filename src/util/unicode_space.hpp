// Trimming by Unicode's White_Space property (for names typed by people, where
// a no-break or ideographic space counts as a blank too).
#pragma once

#include <string_view>

namespace qv::util {

// `text` without leading and trailing Unicode white space: U+0009-U+000D,
// U+0020, U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F,
// U+205F and U+3000, encoded as UTF-8. Bytes that are not well-formed UTF-8
// are never trimmed.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace qv::util
