/*
 * Judges single form values and answers with an empty Status, or with a Validation error whose
 * message opens with the caller's label. Stricter checks are layered on looser ones, so the first
 * layer that fails picks the message: a calendar date passes the range check before the real-day
 * check, and plain text passes the byte checks before its length is counted. No state is kept
 * between calls and the caller's text is never changed; the checks that clean a value up return a
 * new string.
 */
#include "util/field_checks.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "util/dates.hpp"
#include "util/text.hpp"
#include "util/unicode_space.hpp"
#include "util/utf8.hpp"

namespace qv {

namespace {

// An unsigned decimal number with an optional leading "+"; none otherwise.
bool parse_part(std::string_view part, std::uint64_t& out) {
    // std::from_chars takes no "+", so one is dropped here: "+5" reads as 5, while "++5" fails the
    // digit test below.
    if (!part.empty() && part.front() == '+') part.remove_prefix(1);
    if (part.empty()) return false;
    for (char c : part)
        if (c < '0' || c > '9') return false;
    // A run of digits too large for 64 bits comes back with an error code and is treated as no
    // number, so it cannot wrap round into the accepted range.
    const auto r = std::from_chars(part.data(), part.data() + part.size(), out);
    return r.ec == std::errc() && r.ptr == part.data() + part.size();
}

}  // namespace

Status require_max_chars(std::string_view text, std::size_t max, std::string_view label) {
    // A text of exactly `max` characters passes, and "é" counts as one although it takes two
    // bytes.
    if (util::count_code_points(text) > max)
        return fail(AppError::validation(std::string(label) + " cannot exceed " + std::to_string(max) + " characters"));
    return {};
}

Status require_non_empty(std::string_view text, std::string_view label) {
    if (util::trim_unicode_space(text).empty())
        return fail(AppError::validation(std::string(label) + " cannot be empty"));
    return {};
}

// Both comparisons are false for NaN, which is what puts it outside. Rewriting the test as "below
// 0 or above 100" would let NaN through.
bool percent_within_range(double percent) { return percent >= 0.0 && percent <= 100.0; }

Status require_percent_range(double percent, std::string_view label) {
    if (!percent_within_range(percent))
        return fail(AppError::validation(std::string(label) + " must be between 0 and 100"));
    return {};
}

Status require_not_blank(const std::optional<std::string>& text, std::string_view label) {
    if (text && util::trim_unicode_space(*text).empty())
        return fail(AppError::validation(std::string(label) + " cannot be blank"));
    return {};
}

Status parse_date_field(std::string_view text, std::string_view label) {
    if (auto r = require_non_empty(text, label); !r) return r;
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        // The piece after the last dash is kept even when empty. So "2026-02-" has three parts and
        // fails as an invalid date, while "-2026-01-05" has four and fails as a wrong format.
        const auto dash = text.find('-', start);
        if (dash == std::string_view::npos) {
            parts.push_back(text.substr(start));
            break;
        }
        parts.push_back(text.substr(start, dash - start));
        start = dash + 1;
    }
    if (parts.size() != 3) return fail(AppError::validation(std::string(label) + " must be in YYYY-MM-DD format"));
    std::uint64_t y = 0, m = 0, d = 0;
    if (!parse_part(parts[0], y) || !parse_part(parts[1], m) || !parse_part(parts[2], d) || y < 1900 || y > 2100 ||
        m < 1 || m > 12 || d < 1 || d > 31)
        return fail(AppError::validation(std::string(label) + " must be a valid date in YYYY-MM-DD format"));
    return {};
}

Status parse_calendar_date_field(std::string_view text, std::string_view label) {
    if (auto r = parse_date_field(text, label); !r) return r;
    // "2026-02-30" gets this far because 2 and 30 lie within the loose ranges; the strict parser
    // stops it, as it stops the unpadded "2026-1-5".
    if (!dates::parse_civil_date(text))
        return fail(AppError::validation(std::string(label) + " must be a valid date in YYYY-MM-DD format"));
    return {};
}

Status require_dates_in_order(std::string_view start, std::string_view end, std::string_view what) {
    if (!start.empty() && !end.empty() && end < start) return fail(AppError::validation(std::string(what) + " ends before it starts"));
    return {};
}

Status require_time_of_day(std::string_view text, std::string_view label) {
    auto two_digits = [&](std::size_t at, int below) {
        if (text[at] < '0' || text[at] > '9' || text[at + 1] < '0' || text[at + 1] > '9') return false;
        // The limit itself is excluded: "24:00" gives 2 * 10 + 4 = 24, which is not below 24, and
        // is refused.
        return (text[at] - '0') * 10 + (text[at + 1] - '0') < below;
    };
    // The length is tested before any character is read, and `shaped` before two_digits runs, so
    // each index used stays inside a text of 5 or 8 characters.
    const bool shaped = (text.size() == 5 || (text.size() == 8 && text[5] == ':')) && text[2] == ':';
    if (!shaped || !two_digits(0, 24) || !two_digits(3, 60) || (text.size() == 8 && !two_digits(6, 60)))
        return fail(AppError::validation(std::string(label) + " must be a real time (HH:MM)"));
    return {};
}

}  // namespace qv

namespace qv {

Status validate_optional_email(const std::optional<std::string>& email, std::string_view label) {
    if (!email) return {};
    const std::string_view text = util::trim_blanks(*email);
    if (text.empty()) return {};
    const auto at = text.find('@');
    const bool ok = at != std::string_view::npos && at > 0 &&
                    text.substr(at + 1).find('@') == std::string_view::npos &&
                    text.substr(at + 1).find('.') != std::string_view::npos;
    if (!ok) return fail(AppError::validation(std::string(label) + " is not a valid email address"));
    return {};
}

Status validate_email_address(std::string_view email, std::string_view label) {
    // This test has to come first, because validate_optional_email accepts a blank address as one
    // not given.
    if (util::trim_blanks(email).empty()) return fail(AppError::validation(std::string(label) + " cannot be empty"));
    return validate_optional_email(std::string(email), label);
}

Status require_one_of(std::string_view text, std::initializer_list<std::string_view> allowed, std::string_view label) {
    std::string joined;
    // The list for the message grows while the values are compared. A match returns early and
    // drops it; a refusal has passed over the whole list, so the message names every allowed
    // value.
    for (std::string_view a : allowed) {
        if (text == a) return {};
        if (!joined.empty()) joined += ", ";
        joined += a;
    }
    return fail(AppError::validation(std::string(label) + " must be one of: " + joined));
}

}  // namespace qv

namespace qv {

namespace {

// The 50 states and DC, sorted.
constexpr std::array<std::string_view, 51> kStateCodes = {
    "AK", "AL", "AR", "AZ", "CA", "CO", "CT", "DC", "DE", "FL", "GA", "HI", "IA", "ID", "IL", "IN", "KS",
    "KY", "LA", "MA", "MD", "ME", "MI", "MN", "MO", "MS", "MT", "NC", "ND", "NE", "NH", "NJ", "NM", "NV",
    "NY", "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX", "UT", "VA", "VT", "WA", "WI", "WV", "WY"};

// Looks at the byte at `at` and, for C2, at the one after it. U+0085 is C2 85 and counts as a
// control; the no-break space is C2 A0 and does not.
bool control_code_point(std::string_view text, std::size_t& at) {
    const auto b = static_cast<unsigned char>(text[at]);
    if (b < 0x20 || b == 0x7F) return true;
    // U+0080-U+009F are C2 80 - C2 9F in UTF-8.
    if (b == 0xC2 && at + 1 < text.size()) {
        const auto next = static_cast<unsigned char>(text[at + 1]);
        if (next >= 0x80 && next <= 0x9F) return true;
    }
    return false;
}

}  // namespace

Status require_plain_text(std::string_view text, std::size_t max, std::string_view label) {
    // Malformed UTF-8 is refused with the same message as a control character. Checking it first
    // also lets the loop go byte by byte: in well-formed text the later bytes of a character are
    // 80 to BF, so none can pass for an ASCII control or for a leading C2.
    bool control = util::utf8_error(text).has_value();
    for (std::size_t i = 0; !control && i < text.size(); ++i) control = control_code_point(text, i);
    if (control)
        return fail(AppError::validation(std::string(label) +
                                         " cannot contain control characters such as line breaks or tabs"));
    return require_max_chars(text, max, label);
}

Status require_optional_plain_text(const std::optional<std::string>& text, std::size_t max, std::string_view label) {
    if (!text) return {};
    return require_plain_text(*text, max, label);
}

Result<std::string> digits_of_number(std::string_view text, std::string_view label) {
    std::string digits;
    bool plain = true;
    // "12-345 6" gives "123456". The first other character ends the loop, and the digits gathered
    // so far are discarded with the refusal.
    for (std::size_t i = 0; plain && i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') digits += c;
        else plain = c == ' ' || c == '-';
    }
    if (!plain)
        return fail(AppError::validation(std::string(label) +
                                         " can hold only digits (spaces and dashes between them are fine)"));
    return digits;
}

Status require_tax_year(std::int64_t year, std::string_view label) {
    // The year arrives as 64 bits and is compared at that width, so a huge value is refused rather
    // than cut down into the range.
    if (year < kFirstTaxYear || year > kLastTaxYear)
        return fail(AppError::validation(std::string(label) + " must be from " + std::to_string(kFirstTaxYear) + " to " +
                                         std::to_string(kLastTaxYear) + ", the years the program has tax tables for"));
    return {};
}

Result<std::string> us_state_code(std::string_view text, std::string_view label) {
    const std::string_view trimmed = util::trim_blanks(text);
    std::string code(trimmed);
    for (char& c : code)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // The binary search relies on kStateCodes being in ascending order; a code added out of place
    // could be missed. The table holds capitals, so the letters are raised before the lookup.
    if (!std::binary_search(kStateCodes.begin(), kStateCodes.end(), std::string_view(code)))
        return fail(AppError::validation(std::string(label) + " must be the two-letter code of a US state (such as TX)"));
    return code;
}

Status require_optional_state_code(const std::optional<std::string>& text, std::string_view label) {
    // Blankness is judged with the same trimming us_state_code uses, so a text of blanks passes as
    // not given instead of failing the lookup.
    if (!text || util::trim_blanks(*text).empty()) return {};
    if (auto r = us_state_code(*text, label); !r) return fail(r.error());
    return {};
}

}  // namespace qv
