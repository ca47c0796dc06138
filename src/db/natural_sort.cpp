// The NATURALSORT collation: digit runs compare by value (then by length, so
// 7 < 07 < 007); other characters compare by code point with only ASCII A-Z
// folded to lower case. Invalid UTF-8 decodes as U+FFFD.
#include <cstdint>

#include "db/connection.hpp"

namespace qv::db {

namespace {

// Decodes one character at `i` (advancing it); invalid sequences give U+FFFD
// and consume one byte (or the maximal invalid prefix).
char32_t next_char(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) { len = 2; cp = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { len = 3; cp = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0 && b0 <= 0xF4) { len = 4; cp = b0 & 0x07; min = 0x10000; }
    else {
        ++i;
        return 0xFFFD;
    }
    std::size_t j = i + 1;
    for (int k = 1; k < len; ++k, ++j) {
        if (j >= s.size()) { i = j; return 0xFFFD; }
        const auto b = static_cast<unsigned char>(s[j]);
        if ((b & 0xC0) != 0x80) { i = j; return 0xFFFD; }
        cp = (cp << 6) | (b & 0x3F);
    }
    i = j;
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char32_t fold(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

}  // namespace

int natural_sort_compare(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    for (;;) {
        const bool ea = i >= a.size();
        const bool eb = j >= b.size();
        if (ea && eb) return 0;
        if (eb) return 1;
        if (ea) return -1;
        if (is_digit(a[i]) && is_digit(b[j])) {
            std::size_t ie = i;
            while (ie < a.size() && is_digit(a[ie])) ++ie;
            std::size_t je = j;
            while (je < b.size() && is_digit(b[je])) ++je;
            std::string_view ra = a.substr(i, ie - i);
            std::string_view rb = b.substr(j, je - j);
            std::string_view sa = ra.substr(std::min(ra.find_first_not_of('0'), ra.size()));
            std::string_view sb = rb.substr(std::min(rb.find_first_not_of('0'), rb.size()));
            if (sa.size() != sb.size()) return sa.size() < sb.size() ? -1 : 1;
            if (int c = sa.compare(sb); c != 0) return c < 0 ? -1 : 1;
            if (ra.size() != rb.size()) return ra.size() < rb.size() ? -1 : 1;
            i = ie;
            j = je;
            continue;
        }
        const char32_t ca = fold(next_char(a, i));
        const char32_t cb = fold(next_char(b, j));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
}

}  // namespace qv::db
