/*
 * Proposes a vendor name, an amount and a date from the plain text of a receipt. The text is cut
 * into lines that are views into the string passed in, so that string must outlive them. Vendor
 * and date come from the first line that passes their checks; the amount is first sought on lines
 * with a keyword and then as the largest on the receipt. The parsers share no state, and each
 * gives none when nothing fits.
 */
#include "services/receipts/receipt_text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "util/unicode_lower.hpp"
#include "util/unicode_space.hpp"

namespace qv::receipts {

namespace {

// The text's lines: split at "\n", a trailing "\r" dropped.
std::vector<std::string_view> receipt_text_lines(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    // The "<=" lets the empty rest after a final newline count as a line: "a\n" gives "a" and "",
    // and an empty text gives one empty line.
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

// The line's code points; an ill-formed byte sequence counts as one U+FFFD.
std::vector<char32_t> receipt_code_points(std::string_view s) {
    std::vector<char32_t> out;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
    const auto length = static_cast<std::int32_t>(s.size());
    std::int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        // Moves i past the character it read and sets c below 0 for ill-formed bytes.
        U8_NEXT(bytes, i, length, c);
        out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
    }
    return out;
}

// ASCII digits only; receipt_number_at relies on this when it narrows the character to a char.
bool receipt_is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

std::string_view receipt_trim(std::string_view s) { return util::trim_unicode_space(s); }

// ---- amounts ----

// The number starting at `pos` (a digit or "-"), consumed; its value when it
// counts as an amount.
std::optional<double> receipt_number_at(const std::vector<char32_t>& cps, std::size_t& pos) {
    // Needs pos below the size. It always moves pos forward, even when it gives none, and
    // amount_in_line needs that for its loop to end.
    bool negative = false;
    if (cps[pos] == U'-') {
        negative = true;
        ++pos;
    }
    std::string kept;
    bool has_point = false;
    while (pos < cps.size()) {
        const char32_t c = cps[pos];
        if (receipt_is_digit(c)) {
            kept += static_cast<char>(c);
        } else if (c == U'.' && !has_point) {
            has_point = true;
            // Commas are skipped as thousands separators, so "1,234.56" is kept as "1234.56". A
            // second point or any other character ends the number.
            kept += '.';
        } else if (c != U',') {
            break;
        }
        ++pos;
    }
    // Without a point it is taken for a count, a date part or a code: "2024" is no amount. The
    // length rule also drops "5.", whose kept text has two characters, while "5.0" passes.
    if (!has_point || kept.size() < 3) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(kept.data(), kept.data() + kept.size(), value);
    if (ec != std::errc() || end != kept.data() + kept.size()) return std::nullopt;
    // The range is checked before the sign is applied, so 0.00 is refused and "-12.50" gives
    // -12.5.
    if (!(value > 0.0 && value < 1000000.0)) return std::nullopt;
    return negative ? -value : value;
}

// ---- dates ----

std::optional<std::uint32_t> receipt_u32(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint32_t v = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // Gives none when the digits overflow 32 bits or when another character follows them.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return v;
}

std::optional<std::string> receipt_iso_date(std::uint32_t year, std::uint32_t month, std::uint32_t day) {
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    // Two-digit years belong to this century: 24 becomes 2024. Years from 100 to 1999 are refused
    // by the next line.
    if (year < 100) year += 2000;
    if (year < 2000 || year > 2099) return std::nullopt;
    std::array<char, 16> buf{};
    std::snprintf(buf.data(), buf.size(), "%04u-%02u-%02u", year, month, day);
    return std::string(buf.data());
}

// Month, day and year joined by `sep` in a token of digits and `sep`.
std::optional<std::string> receipt_separated_date(std::string_view line, char sep) {
    std::size_t i = 0;
    while (i < line.size()) {
        const auto in_token = [&](char c) { return (c >= '0' && c <= '9') || c == sep; };
        if (!in_token(line[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < line.size() && in_token(line[j])) ++j;
        // The longest run of digits and separators. It is judged as a whole, so a bad token is
        // skipped entirely and the search goes on behind it.
        const std::string_view token = line.substr(i, j - i);
        i = j;
        std::array<std::optional<std::uint32_t>, 3> parts{};
        std::size_t count = 0, start = 0;
        bool ok = true;
        while (ok) {
            const std::size_t cut = token.find(sep, start);
            const std::string_view piece = token.substr(start, cut == std::string_view::npos ? cut : cut - start);
            // A fourth piece spoils the token, so "1/2/3/4" is not read as the date 1/2/3.
            if (count >= 3) ok = false;
            else parts[count++] = receipt_u32(piece);
            if (cut == std::string_view::npos) break;
            start = cut + 1;
        }
        // An empty piece, as in "/12/05", leaves its part unset and refuses the token.
        if (!ok || count != 3 || !parts[0] || !parts[1] || !parts[2]) continue;
        // The order is month, day, year: "03/15/24" has the parts 3, 15 and 24 and gives
        // "2024-03-15".
        if (auto d = receipt_iso_date(*parts[2], *parts[0], *parts[1])) return d;
    }
    return std::nullopt;
}

// A month abbreviation followed (anywhere later in the line) by day and year.
std::optional<std::string> receipt_month_name_date(std::string_view trimmed) {
    static constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                                  "jul", "aug", "sep", "oct", "nov", "dec"};
    const std::string lower = util::unicode_lower(trimmed);
    for (std::size_t m = 0; m < kMonths.size(); ++m) {
        // Found anywhere, also inside a word, so "March" matches "mar". A chance match does no
        // harm by itself: without two usable numbers after it, the next month is tried. Months are
        // tried in calendar order, not in their order on the line.
        const std::size_t at = lower.find(kMonths[m]);
        if (at == std::string::npos) continue;
        const std::string_view rest = std::string_view(lower).substr(at + 3);
        std::vector<std::uint32_t> numbers;
        std::size_t i = 0;
        while (i < rest.size() && numbers.size() < 2) {
            if (rest[i] < '0' || rest[i] > '9') {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < rest.size() && rest[j] >= '0' && rest[j] <= '9') ++j;
            // A run of digits too large for 32 bits is passed over and does not count as one of
            // the two numbers.
            if (auto v = receipt_u32(rest.substr(i, j - i))) numbers.push_back(*v);
            i = j;
        }
        if (numbers.size() < 2) continue;
        // "Mar 15, 2024" leaves the numbers 15 and 2024 after "mar" and gives "2024-03-15".
        if (auto d = receipt_iso_date(numbers[1], static_cast<std::uint32_t>(m + 1), numbers[0])) return d;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> parse_receipt_vendor(std::string_view text) {
    for (std::string_view raw : receipt_text_lines(text)) {
        const std::string_view line = receipt_trim(raw);
        // Length is measured in bytes, here and for the cleaned name; the letter test below counts
        // code points.
        if (line.size() < 3) continue;
        std::size_t letters = 0, visible = 0;
        for (char32_t c : receipt_code_points(line)) {
            if (u_isUWhiteSpace(static_cast<UChar32>(c))) continue;
            ++visible;
            if (u_isUAlphabetic(static_cast<UChar32>(c))) ++letters;
        }
        // More than half of the visible characters must be letters, which passes over phone
        // numbers and rules of dashes. "ACME #12" has 4 letters among 7 and passes; "ST 12" has 2
        // among 4 and does not.
        if (visible == 0 || letters * 2 <= visible) continue;
        std::string cleaned;
        for (char c : line) {
            // Both are ASCII, and such bytes do not occur inside a multi-byte UTF-8 character, so
            // dropping them byte by byte splits none.
            if (c != '|' && c != '\\') cleaned += c;
        }
        const std::string_view name = receipt_trim(cleaned);
        // Checked again because cleaning can shorten the line; if too little is left, the next
        // line gets its turn.
        if (name.size() > 2) return std::string(name);
    }
    return std::nullopt;
}

std::optional<double> amount_in_line(std::string_view line) {
    const std::vector<char32_t> cps = receipt_code_points(line);
    std::size_t pos = 0;
    while (pos < cps.size()) {
        const char32_t c = cps[pos];
        if (c == U'$') {
            // Blanks after the sign are skipped, so "$ 12.50" reads like "$12.50".
            ++pos;
            while (pos < cps.size() && u_isUWhiteSpace(static_cast<UChar32>(cps[pos]))) ++pos;
            if (pos == cps.size()) return std::nullopt;
            continue;
        }
        if (receipt_is_digit(c) || c == U'-') {
            // A number that does not count is stepped over: in "3 items $12.50" the 3 has no
            // point, and the search goes on to 12.5.
            if (auto v = receipt_number_at(cps, pos)) return v;
            continue;  // resume at the character that ended the number
        }
        ++pos;
    }
    return std::nullopt;
}

std::optional<double> parse_receipt_amount(std::string_view text) {
    static constexpr std::array<std::string_view, 7> kKeywords = {
        "grand total", "amount due", "balance due", "total due", "total:", "total ", "subtotal"};
    // The lines below are views into this copy, so it must live as long as they do. The keywords
    // are in lower case and would miss "TOTAL:" in the text as given.
    const std::string lower = util::unicode_lower(text);
    const std::vector<std::string_view> lines = receipt_text_lines(lower);
    // The keyword is the outer loop, so its rank outweighs the position: an amount on a "grand
    // total" line is taken before one on an "amount due" line further up. A keyword line without
    // an amount is passed over.
    for (std::string_view keyword : kKeywords) {
        for (std::string_view line : lines) {
            if (line.find(keyword) == std::string_view::npos) continue;
            if (auto v = amount_in_line(line)) return v;
        }
    }
    std::optional<double> largest;
    for (std::string_view line : lines) {
        auto v = amount_in_line(line);
        // Compared with the sign, so a negative amount is returned here only when no line offers a
        // positive one.
        if (v && (!largest || *v > *largest)) largest = v;
    }
    return largest;
}

std::optional<std::string> parse_receipt_date(std::string_view text) {
    for (std::string_view raw : receipt_text_lines(text)) {
        const std::string_view line = receipt_trim(raw);
        // The first line with any date wins; within one line the slash form is tried first, then
        // dashes, then month names.
        if (auto d = receipt_separated_date(line, '/')) return d;
        if (auto d = receipt_separated_date(line, '-')) return d;
        if (auto d = receipt_month_name_date(line)) return d;
    }
    return std::nullopt;
}

}  // namespace qv::receipts
