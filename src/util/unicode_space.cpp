#include "util/unicode_space.hpp"

#include <cstdint>

namespace qv::util {

namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The code point of the (at most 3-byte) white-space sequence starting at `p`
// and its length, or length 0 when none starts there.
std::size_t space_at(std::string_view s, std::size_t p) {
    const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const std::uint8_t c0 = b(p);
    if (c0 < 0x80) return is_white_space(c0) ? 1 : 0;
    if ((c0 & 0xE0) == 0xC0 && p + 1 < s.size() && (b(p + 1) & 0xC0) == 0x80) {
        const char32_t c = (char32_t(c0 & 0x1F) << 6) | (b(p + 1) & 0x3F);
        return c >= 0x80 && is_white_space(c) ? 2 : 0;
    }
    if ((c0 & 0xF0) == 0xE0 && p + 2 < s.size() && (b(p + 1) & 0xC0) == 0x80 && (b(p + 2) & 0xC0) == 0x80) {
        const char32_t c = (char32_t(c0 & 0x0F) << 12) | (char32_t(b(p + 1) & 0x3F) << 6) | (b(p + 2) & 0x3F);
        return c >= 0x800 && is_white_space(c) ? 3 : 0;
    }
    return 0;
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size()) {
        const std::size_t n = space_at(text, first);
        if (n == 0) break;
        first += n;
    }
    std::size_t end = text.size();
    while (end > first) {
        // A white-space sequence is 1 to 3 bytes; try each length ending at `end`.
        std::size_t n = 0;
        for (std::size_t len = 1; len <= 3 && len <= end - first; ++len) {
            if (space_at(text, end - len) == len) {
                n = len;
                break;
            }
        }
        if (n == 0) break;
        end -= n;
    }
    return text.substr(first, end - first);
}

}  // namespace qv::util
