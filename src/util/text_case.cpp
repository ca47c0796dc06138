/*
 * Changes the case of UTF-8 text by decoding each code point, mapping it and encoding the result.
 * Both public functions share map_case, whose template flag picks the direction. Malformed bytes
 * bypass the mapping, so decode must reject whatever encode could not write back identically.
 */
#include "util/text_case.hpp"

#include <locale.h>
#include <wctype.h>

#include <cstdint>

namespace qv::util {

namespace {

// The UTF-8 locale whose case tables map every script; none when the system
// has no "C.UTF-8" (then only ASCII letters change case).
locale_t utf8_locale() {
    // Created on the first call and kept for the program's life; the static makes that first call
    // safe on several threads.
    static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return loc;
}

// Decodes one code point at `i`; 0 bytes used when the sequence is malformed.
std::size_t decode(std::string_view s, std::size_t i, std::uint32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    // The lead byte's top bits give the length and its low bits start the code point: 0xC3 means
    // two bytes and leaves 3.
    if ((b0 & 0xE0) == 0xC0) len = 2, cp = b0 & 0x1F;
    else if ((b0 & 0xF0) == 0xE0) len = 3, cp = b0 & 0x0F;
    else if ((b0 & 0xF8) == 0xF0) len = 4, cp = b0 & 0x07;
    else return 0;
    // A sequence cut off by the end of the text counts as malformed, which also keeps the loop
    // below in bounds.
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Smallest code point allowed for each length, indexed by `len`. It refuses overlong forms: C0
    // 80 decodes to 0, below 0x80. Surrogates and values past 0x10FFFF are refused too.
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Expects a valid code point and appends 1 to 4 bytes: 0xE9 becomes C3 A9, from 0xC0 | 3 and 0x80
// | 0x29.
void encode(std::uint32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

template <bool Upper>
std::string map_case(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const locale_t loc = utf8_locale();
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0;
        const std::size_t used = decode(text, i, cp);
        // Only one byte is copied before decoding resumes, so a valid character right after a
        // stray byte is still mapped.
        if (used == 0) {
            out.push_back(text[i++]);
            continue;
        }
        std::uint32_t mapped = cp;
        if (loc) {
            const auto w = static_cast<wint_t>(cp);
            mapped = static_cast<std::uint32_t>(Upper ? towupper_l(w, loc) : towlower_l(w, loc));
        } else if (cp < 0x80) {
            if (Upper && cp >= 'a' && cp <= 'z') mapped = cp - 32;
            if (!Upper && cp >= 'A' && cp <= 'Z') mapped = cp + 32;
        }
        encode(mapped, out);
        // Advances by the length read, since the mapped character may take a different number of
        // bytes.
        i += used;
    }
    return out;
}

}  // namespace

std::string to_upper_utf8(std::string_view text) { return map_case<true>(text); }
std::string to_lower_utf8(std::string_view text) { return map_case<false>(text); }

}  // namespace qv::util
