/*
 * Turns the text cells of a mapped row into typed values, or into a validation error that names
 * the column's label. The readers come in pairs: one looks the field up in the row map and hands
 * the cell to the other, which does the reading. A missing cell gives an empty optional, not an
 * error. Money depends on the whole column, so MappedColumnMarks must have been fed all rows
 * before the first amount is read; plain numbers, day counts and dates need only their own cell.
 */
#include "services/import/mapped_values.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "services/import/grouped_fields.hpp"
#include "util/dates.hpp"
#include "util/text.hpp"

namespace qv::imports {

namespace {

AppError mapped_values_unreadable_number(std::string_view label, std::string_view cell) {
    return AppError::validation("the " + std::string(label) + " \"" + std::string(cell) +
                                "\" can't be read as a number");
}

struct MappedAccountTypeKeyword {
    std::string_view keyword;
    std::int64_t type_id;
};

// Tried in order; each longer keyword sits before every shorter one it
// contains, so that its own row decides. "payable" alone stands only when
// the text has no "long" (a long-term note payable is no trade payable).
constexpr std::array<MappedAccountTypeKeyword, 30> kMappedAccountTypeKeywords{{
    {"bank", 1},           {"cash", 1},
    {"receivable", 2},     {"inventory", 3},
    {"fixed asset", 4},    {"property", 4},
    {"other current asset", 5}, {"prepaid", 5},
    {"tax payable", 8},    {"payable", 6},
    {"credit card", 7},    {"current liab", 8},
    {"payroll expense", 16}, {"payroll", 8},
    {"long term", 9},      {"loan", 9},
    {"mortgage", 9},       {"equity", 10},
    {"owner", 10},         {"capital", 10},
    {"retained", 11},      {"other income", 13},
    {"interest income", 13}, {"income", 12},
    {"revenue", 12},       {"sales", 12},
    {"cost of", 14},       {"cogs", 14},
    {"expense", 15},       {"overhead", 15},
}};

// The answer when no keyword matches; the same id as the "expense" and "overhead" rows.
constexpr std::int64_t kMappedOperatingExpensesType = 15;

}  // namespace

// Points into `row`, so the pointer lasts only as long as that map entry; mapped_text() gives a
// copy instead.
const std::string* mapped_cell(const MappedValues& row, std::string_view field) {
    const auto it = row.find(field);
    return it == row.end() ? nullptr : &it->second;
}

std::optional<std::string> mapped_text(const MappedValues& row, std::string_view field) {
    const std::string* cell = mapped_cell(row, field);
    if (!cell) return std::nullopt;
    return *cell;
}

void MappedColumnMarks::add(const MappedValues& row, std::size_t line) {
    for (const std::string_view field : kMappedMoneyFields)
        if (const std::string* cell = mapped_cell(row, field)) add_cell(field, *cell, line);
}

void MappedColumnMarks::add_cell(std::string_view field, std::string_view cell, std::size_t line) {
    // Filters by field name, so a caller may pass every cell of a row without sorting out the
    // money fields first.
    if (std::find(std::begin(kMappedMoneyFields), std::end(kMappedMoneyFields), field) == std::end(kMappedMoneyFields))
        return;
    auto it = votes_.find(field);
    // The key string is built only for a field's first cell; later lookups compare the view
    // directly, which the map's std::less<> allows.
    if (it == votes_.end()) it = votes_.emplace(std::string(field), util::DecimalMarkVote{}).first;
    it->second.add(cell, read_import_amount(cell), line);
}

const util::DecimalMarkVote& MappedColumnMarks::of(std::string_view field) const {
    // Static because a reference is returned: it has to outlive the call.
    static const util::DecimalMarkVote kNothingDecided;
    const auto it = votes_.find(field);
    return it == votes_.end() ? kNothingDecided : it->second;
}

Result<std::optional<double>> read_mapped_money(const MappedValues& row, std::string_view field,
                                                std::string_view label, const MappedColumnMarks& marks) {
    const std::string* cell = mapped_cell(row, field);
    if (!cell) return std::optional<double>{};
    return read_mapped_money_cell(*cell, field, label, marks);
}

Result<std::optional<double>> read_mapped_money_cell(std::optional<std::string_view> cell, std::string_view field,
                                                     std::string_view label, const MappedColumnMarks& marks) {
    if (!cell) return std::optional<double>{};
    const util::DecimalMarkVote& column = marks.of(field);
    // Tested before the cell is read, so in a mixed column even an amount that reads only one way
    // is refused.
    if (column.mixed())
        return fail(AppError::validation(column.mixed_words("the " + std::string(label) + " column") +
                                         "; write every amount of the column with the same decimal mark"));
    // The column's mark settles cells that read two ways: "1,234" is 1234 where the column's
    // decimal mark is a point.
    const auto value = read_import_number(*cell, column.mark());
    if (!value) return fail(AppError::validation("the " + std::string(label) + " " + unreadable_number_words(*cell)));
    return value;
}

std::optional<double> read_plain_number_text(std::string_view text) {
    // std::from_chars accepts no leading "+", so it is removed here. The next character is then
    // checked, since "+-5" would otherwise read as -5.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-') || text.starts_with('+')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so the end must be compared: "5 units"
    // parses as 5 but ends early. It also accepts "inf" and "nan", which the isfinite test turns
    // away.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

Result<std::optional<double>> read_mapped_plain_number(const MappedValues& row, std::string_view field,
                                                       std::string_view label) {
    const std::string* cell = mapped_cell(row, field);
    if (!cell) return std::optional<double>{};
    return read_mapped_plain_number_cell(*cell, label);
}

Result<std::optional<double>> read_mapped_plain_number_cell(std::optional<std::string_view> cell,
                                                            std::string_view label) {
    if (!cell) return std::optional<double>{};
    const auto value = read_plain_number_text(*cell);
    if (!value) return fail(mapped_values_unreadable_number(label, *cell));
    return value;
}

std::optional<std::int32_t> read_day_count(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    const bool negative = text.starts_with('-');
    // The sign is set aside only for the digit check; from_chars below gets the text with its "-".
    // A lone "-" leaves no digits and gives none, and "Net 30" fails at its first letter.
    std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty()) return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Catches digits that overflow the 32-bit range: 2147483647 is read, 2147483648 gives none.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

Result<std::optional<std::string>> read_mapped_date(const MappedValues& row, std::string_view field,
                                                    std::string_view label) {
    const std::string* cell = mapped_cell(row, field);
    if (!cell) return std::optional<std::string>{};
    return read_mapped_date_cell(*cell, label);
}

Result<std::optional<std::string>> read_mapped_date_cell(std::optional<std::string_view> cell,
                                                         std::string_view label) {
    if (!cell) return std::optional<std::string>{};
    if (!dates::parse_civil_date(*cell))
        return fail(AppError::validation("the " + std::string(label) + " \"" + std::string(*cell) +
                                         "\" isn't a date in YYYY-MM-DD form"));
    // The date is only checked, not rewritten: the cell's own text is returned.
    return std::optional<std::string>(*cell);
}

// Uses the local clock, so the answer changes at local midnight on New Year: any day of 2025 gives
// 2024-12-31.
std::string last_year_end() {
    const std::string year_text = dates::local_now_formatted("%Y");
    int year = 0;
    const auto [end, ec] = std::from_chars(year_text.data(), year_text.data() + year_text.size(), year);
    if (ec != std::errc() || end != year_text.data() + year_text.size()) year = 2026;
    return dates::format_civil_date(dates::CivilDate{year - 1, 12, 31});
}

// Matches keywords anywhere in the text, and the table's order decides between several. "Sales Tax
// Payable" contains "tax payable", "payable" and "sales"; "tax payable" comes first, so the type
// is 8.
std::int64_t guess_account_type(std::string_view account_type) {
    const std::string lowered = util::ascii_lower(account_type);
    const bool has_long = lowered.find("long") != std::string::npos;
    for (const auto& row : kMappedAccountTypeKeywords) {
        if (lowered.find(row.keyword) == std::string::npos) continue;
        // Passes over this row only and keeps searching: "Long Term Note Payable" skips "payable"
        // (6) and reaches "long term" (9).
        if (row.keyword == "payable" && has_long) continue;
        return row.type_id;
    }
    return kMappedOperatingExpensesType;
}

std::string mapped_import_reason(const AppError& why) {
    return why.kind() == AppError::Kind::Validation ? why.message() : format_app_error(why);
}

AppError mapped_import_refusal(std::size_t line, const AppError& why) {
    std::string text = "Line " + std::to_string(line) + ": " + mapped_import_reason(why);
    if (!text.ends_with('.')) text += '.';
    return AppError::validation(text + " Nothing was imported.");
}

}  // namespace qv::imports
