/*
 * Reads the headers, fields, amounts, day counts and version texts of imports, sharing no state
 * between calls. Row lookups go through one trimming function, so a missing column and a blank
 * cell look the same to the caller. A line is split by calling the field reader again and again on
 * the same `rest`, which shrinks until it is reset. Amounts and day counts that can't be read come
 * back as none, while an unreadable version part counts as 0.
 */
#include "services/import/import_text.hpp"

#include <charconv>
#include <cmath>

#include "services/import/grouped_fields.hpp"
#include "util/unicode_lower.hpp"
#include "util/unicode_space.hpp"

namespace qv::imports {

std::string normalise_import_header(std::string_view header) { return normalize_header_name(header); }

std::optional<std::string> iif_row_field(const IifRow& row, std::string_view header) {
    // The map's std::less<> comparator takes the view directly, so no string is built; case and
    // spaces in the header must match exactly.
    const auto it = row.find(header);
    if (it == row.end()) return std::nullopt;
    const std::string_view t = util::trim_unicode_space(it->second);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

std::optional<std::string> iif_row_field_numbered(const IifRow& row, std::string_view base, unsigned number) {
    return iif_row_field(row, std::string(base) + std::to_string(number));
}

std::optional<double> parse_iif_amount(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string_view t = util::trim_unicode_space(*text);
    if (t.empty()) return std::nullopt;
    // A letter means the text is not an amount at all ("1e5", "12abc"):
    // dropping it would read a different number than the one written.
    for (const char c : t)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return std::nullopt;
    const bool in_parentheses = t.size() >= 2 && t.front() == '(' && t.back() == ')';
    // Trimmed a second time, so "( 5 )" reads like "(5)"; "()" leaves nothing and gives none.
    const std::string_view inner = in_parentheses ? util::trim_unicode_space(t.substr(1, t.size() - 2)) : t;
    if (inner.empty()) return std::nullopt;
    // IIF files are written by a US program: a comma always marks thousands.
    auto value = read_import_number(inner, util::DecimalMark::Point);
    if (!value) return std::nullopt;
    return in_parentheses ? -std::fabs(*value) : *value;
}

std::optional<std::string> unquote_iif_field(std::optional<std::string_view>& rest) {
    if (!rest) return std::nullopt;
    // Without a tab the whole remainder is the field and `rest` is reset. A trailing tab leaves an
    // empty view instead, so "a\t" gives "a", then "", then none.
    const std::size_t tab = rest->find('\t');
    std::string_view field = rest->substr(0, tab);
    if (tab == std::string_view::npos) rest.reset();
    else rest->remove_prefix(tab + 1);
    while (field.ends_with('\r')) field.remove_suffix(1);
    // The size test keeps a lone quote, which is both first and last character, as written.
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
        const std::string_view inner = field.substr(1, field.size() - 2);
        std::string out;
        for (std::size_t i = 0; i < inner.size(); ++i) {
            out += inner[i];
            if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
        }
        return out;
    }
    return std::string(field);
}

std::optional<models::ColumnMapping> suggest_column_mapping(const std::vector<std::string>& normalised_headers,
                                                            const std::vector<std::string>& headers,
                                                            std::string_view alias, std::string_view target_field) {
    const std::string wanted = util::unicode_lower(alias);
    // The two lists are parallel by position; stopping at the shorter keeps headers[i] in range.
    for (std::size_t i = 0; i < normalised_headers.size() && i < headers.size(); ++i)
        if (normalised_headers[i] == wanted) return models::ColumnMapping{i, headers[i], std::string(target_field)};
    return std::nullopt;
}

std::optional<std::int32_t> parse_day_count(std::string_view text) {
    text = util::trim_unicode_space(text);
    // std::from_chars refuses a leading '+', so it is removed here; without the '-' test after it,
    // "+-7" would read as -7.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    std::int32_t n = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return n;
}

std::vector<std::uint64_t> version_components(std::string_view version) {
    std::vector<std::uint64_t> out;
    // Runs at least once, so "" gives {0} and "1." gives {1, 0}; the result is never empty.
    while (true) {
        const std::size_t dot = version.find('.');
        const std::string_view part = version.substr(0, dot);
        std::size_t digits = 0;
        while (digits < part.size() && part[digits] >= '0' && part[digits] <= '9') ++digits;
        std::uint64_t n = 0;
        const auto [p, ec] = std::from_chars(part.data(), part.data() + digits, n);
        out.push_back(digits > 0 && ec == std::errc() && p == part.data() + digits ? n : 0);
        if (dot == std::string_view::npos) break;
        version.remove_prefix(dot + 1);
    }
    return out;
}

}  // namespace qv::imports
