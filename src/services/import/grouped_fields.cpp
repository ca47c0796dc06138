/*
 * Turns CSV header rows and cells into the text, numbers, dates, day counts and flags an import
 * needs. A header becomes a ColumnIndex, a field's mapping is resolved against it into positions,
 * and the rows are then read by position alone. Both the index keys and the looked-up column names
 * go through normalize_header_name, so the two sides must keep using the same form. The readers
 * share no state, and they report unusable input in their result: nullopt for numbers and day
 * counts, the unconverted word for dates.
 */
#include "services/import/grouped_fields.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "util/dates.hpp"
#include "util/unicode_lower.hpp"
#include "util/unicode_space.hpp"
#include "util/written_amounts.hpp"

namespace qv::imports {

namespace {

// Touches A-Z alone, whatever the locale; the bytes of a non-ASCII character pass unchanged, so
// "É" and "é" stay different here, unlike in normalize_header_name.
char grouped_fields_ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool grouped_fields_iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (grouped_fields_ascii_lower(a[i]) != grouped_fields_ascii_lower(b[i])) return false;
    return true;
}

// Plain comparisons accept any char value, where std::isdigit is undefined for a negative one.
bool grouped_fields_digit(char c) { return c >= '0' && c <= '9'; }

// Unsigned decimal with an optional '+', within 32 bits.
std::optional<std::int64_t> grouped_fields_unsigned_part(std::string_view s) {
    if (s.starts_with('+')) s.remove_prefix(1);
    // Ten digits hold the largest 32-bit value, 4294967295, and keep the 64-bit sum below from
    // overflowing. Leading zeros count towards the ten.
    if (s.empty() || s.size() > 10) return std::nullopt;
    std::int64_t v = 0;
    for (char c : s) {
        if (!grouped_fields_digit(c)) return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return v;
}

// Signed decimal with an optional '+' or '-', within 32 bits.
std::optional<std::int64_t> grouped_fields_signed_part(std::string_view s) {
    bool negative = false;
    if (s.starts_with('+') || s.starts_with('-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || s.size() > 10) return std::nullopt;
    std::int64_t v = 0;
    for (char c : s) {
        if (!grouped_fields_digit(c)) return std::nullopt;
        v = v * 10 + (c - '0');
    }
    // The sign goes on before the range check, so -2147483648 is accepted while 2147483648 is not.
    if (negative) v = -v;
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return v;
}

// The width counts digits only, with the sign put in front afterwards: 7 at width 2 gives "07", -5
// at width 4 gives "-0005". A longer number is never cut.
std::string grouped_fields_pad(std::int64_t v, int width) {
    const bool negative = v < 0;
    std::string digits = std::to_string(negative ? -v : v);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

}  // namespace

std::string normalize_header_name(std::string_view name) {
    const std::string lower = util::unicode_lower(util::trim_unicode_space(name));
    std::string out;
    out.reserve(lower.size());
    // Going byte by byte is sound in UTF-8, where these three ASCII characters never occur inside
    // a longer one.
    for (char c : lower)
        if (c != ' ' && c != '_' && c != '-') out += c;
    return out;
}

ColumnIndex build_column_index(const CsvRow& header) {
    ColumnIndex index;
    for (std::size_t i = 0; i < header.size(); ++i) index[normalize_header_name(header[i])] = i;
    return index;
}

// The pointer refers into `mappings`, so it holds only while that vector lives and is not changed;
// nullptr when no mapping matches.
const models::FieldMapping* find_field_mapping(const std::vector<models::FieldMapping>& mappings,
                                               std::string_view field) {
    for (const auto& m : mappings)
        if (grouped_fields_iequal(m.field, field)) return &m;
    return nullptr;
}

ResolvedMapping resolve_field_mapping(const std::vector<models::FieldMapping>& mappings, std::string_view field,
                                      const ColumnIndex& index) {
    ResolvedMapping r;
    const models::FieldMapping* m = find_field_mapping(mappings, field);
    if (!m) return r;
    // Set before the columns are looked up: a mapping whose columns are all absent from the file
    // still counts as mapped, with empty positions.
    r.mapped = true;
    r.separator = m->separator;
    r.as_attributes = m->as_attributes;
    for (const auto& column : m->columns) {
        const auto it = index.find(normalize_header_name(column));
        if (it == index.end()) continue;
        // Positions and labels grow together, which lets attribute_pairs use one index for both; a
        // column that is not found must add to neither.
        r.positions.push_back(it->second);
        r.labels.push_back(column);
    }
    return r;
}

std::string mapped_field_text(const ResolvedMapping& mapping, const CsvRow& row) {
    std::string out;
    bool any = false;
    for (std::size_t p : mapping.positions) {
        // A row may be shorter than the header; its missing cells count as blank.
        if (p >= row.size()) continue;
        const std::string_view cell = util::trim_unicode_space(row[p]);
        if (cell.empty()) continue;
        // The separator goes in only between cells that have text: "A", "", "B" with ", " gives
        // "A, B".
        if (any) out += mapping.separator;
        out += cell;
        any = true;
    }
    return out;
}

// Resolves the mapping anew on each call; a loop over many rows should resolve once and use the
// other overload.
std::string mapped_field_text(const std::vector<models::FieldMapping>& mappings, std::string_view field,
                              const ColumnIndex& index, const CsvRow& row) {
    return mapped_field_text(resolve_field_mapping(mappings, field, index), row);
}

util::WrittenAmount read_import_amount(std::string_view cell, std::optional<util::DecimalMark> mark) {
    cell = util::trim_unicode_space(cell);
    // The second trim drops the space before the sign, so "12 %" is read as "12".
    if (cell.ends_with('%')) cell = util::trim_unicode_space(cell.substr(0, cell.size() - 1));
    return util::read_written_amount(cell, mark);
}

std::optional<double> read_import_number(std::string_view cell, std::optional<util::DecimalMark> mark) {
    const util::WrittenAmount amount = read_import_amount(cell, mark);
    if (amount.reading != util::WrittenAmount::Reading::Number) return std::nullopt;
    return amount.value;
}

std::string unreadable_number_words(std::string_view cell) {
    // Read without a mark on purpose: only then can a cell such as "1,234" come back as TwoWays
    // and get the wording with both readings.
    const util::WrittenAmount amount = read_import_amount(cell);
    if (amount.reading == util::WrittenAmount::Reading::TwoWays)
        return util::undecided_amount_words(cell, amount) + "; write it with its decimals (1,234.00 or 1.234,00)";
    return "\"" + std::string(cell) + "\" can't be read as a number";
}

std::vector<models::LineAttribute> attribute_pairs(const ResolvedMapping& mapping, const CsvRow& row) {
    std::vector<models::LineAttribute> out;
    if (!mapping.mapped || !mapping.as_attributes) return out;
    for (std::size_t k = 0; k < mapping.positions.size(); ++k) {
        const std::size_t p = mapping.positions[k];
        if (p >= row.size()) continue;
        const std::string_view cell = util::trim_unicode_space(row[p]);
        if (!cell.empty()) out.push_back({mapping.labels[k], std::string(cell)});
    }
    return out;
}

std::vector<models::LineAttribute> attribute_pairs(const models::FieldMapping& mapping, const ColumnIndex& index,
                                                   const CsvRow& row) {
    // The one-element list is looked up by its own field name, so the mapping is always found. The
    // result copies what it needs from the temporary list.
    return attribute_pairs(resolve_field_mapping({mapping}, mapping.field, index), row);
}

std::string normalize_import_date(std::string_view text) {
    text = util::trim_unicode_space(text);
    if (text.empty()) return {};
    // The first word: up to the first white space (ASCII or Unicode).
    std::size_t word_end = text.size();
    // Trimming the rest from i moves its start only when white space begins at i. For "3/7/2024
    // 14:05" that is at i = 8, leaving "3/7/2024". The text is already trimmed and not empty, so
    // the search can start at 1.
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (util::trim_unicode_space(text.substr(i)).data() != text.data() + i) {
            word_end = i;
            break;
        }
    }
    const std::string_view word = text.substr(0, word_end);
    // An ISO date, a time part cut off (only at a whole character).
    if (word.size() >= 10 && word[4] == '-' &&
        (word.size() == 10 || (static_cast<unsigned char>(word[10]) & 0xC0) != 0x80))
        return std::string(word.substr(0, 10));
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Runs one step past the end so that the last part is pushed too. Doubled separators give an
    // empty part, which the part readers refuse.
    for (std::size_t i = 0; i <= word.size(); ++i) {
        if (i == word.size() || word[i] == '/' || word[i] == '-') {
            parts.push_back(word.substr(start, i - start));
            start = i + 1;
        }
    }
    if (parts.size() == 3) {
        const auto month = grouped_fields_unsigned_part(parts[0]);
        const auto day = grouped_fields_unsigned_part(parts[1]);
        auto year = grouped_fields_signed_part(parts[2]);
        if (month && day && year) {
            // Done before padding, or "3/7/24" would come out as year 0024 instead of
            // "2024-03-07".
            if (*year >= 0 && *year < 100) *year = dates::year_of_two_digits(static_cast<int>(*year));
            if (*month >= 1 && *month <= 12 && *day >= 1 && *day <= 31)
                return grouped_fields_pad(*year, 4) + "-" + grouped_fields_pad(*month, 2) + "-" +
                       grouped_fields_pad(*day, 2);
        }
    }
    // Also reached by a split whose numbers are out of range: "2024-3-7" is too short for the ISO
    // branch, and 2024 is no month, so it is returned as it stands.
    return std::string(word);
}

std::optional<std::int32_t> read_payment_terms_days(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && !grouped_fields_digit(text[end - 1])) --end;
    if (end == 0) return std::nullopt;
    std::size_t begin = end;
    while (begin > 0 && grouped_fields_digit(text[begin - 1])) --begin;
    // Nine digits are at most 999999999, which fits in 32 bits, so the sum below cannot overflow.
    if (end - begin > 9) return std::nullopt;
    std::int32_t days = 0;
    for (std::size_t i = begin; i < end; ++i) days = days * 10 + (text[i] - '0');
    return days;
}

std::optional<bool> read_tax_exempt_flag(std::string_view text) {
    text = util::trim_unicode_space(text);
    // Blank stays apart from false, so a caller can tell an empty cell from an explicit "no" or
    // "0".
    if (text.empty()) return std::nullopt;
    for (std::string_view yes : {"x", "y", "1", "yes", "true"})
        if (grouped_fields_iequal(text, yes)) return true;
    return false;
}

}  // namespace qv::imports
