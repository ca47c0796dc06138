// UTF-8 validation.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qv::util {

// None when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF); otherwise the reason with the byte index, as
// "invalid utf-8 sequence of 1 bytes from index 3" or
// "incomplete utf-8 byte sequence from index 3".
std::optional<std::string> utf8_error(std::string_view bytes);

// `bytes` as text: each maximal ill-formed subsequence becomes U+FFFD (the
// replacement character), well-formed sequences are kept as they are.
std::string utf8_lossy(std::string_view bytes);
// The number of characters (code points) of well-formed UTF-8 text: the bytes
// that do not continue a sequence. "é" counts 1 (2 bytes), "€" 1 (3 bytes).
std::size_t count_code_points(std::string_view text);

}  // namespace qv::util
