// The dates of a CSV statement: the patterns a date cell is read by, and the
// one order (month first or day first) in which a whole file's d/d/yyyy
// dates are read. No std::expected: compiled by the fuzz build.
#include <optional>
#include <string>
#include <vector>

#include "services/banking/statement_files.hpp"
#include "util/dates.hpp"

namespace qv::banking {

namespace {

bool csv_date_digit(char c) { return c >= '0' && c <= '9'; }

// The three numbers of a d/d/yyyy date as written, before the order is known.
struct CsvSlashDate {
    std::string_view first;
    std::string_view second;
    std::string_view year;  // four digits, or two (read by dates::year_of_two_digits)
};

// Leftmost match of (\d{1,2})[/-](\d{1,2})[/-](\d{4}|\d{2}) as
// a backtracking search finds it (longer numbers tried first), or with dots
// for `separators` ".". A date with a two-digit year must neither follow a
// digit nor run on into a third one: "1/2/202" and the "24-01-05" inside
// "2024-01-05" are no dates.
std::optional<CsvSlashDate> numbered_date_in(std::string_view s, std::string_view separators) {
    auto digit_at = [&](std::size_t i) { return i < s.size() && csv_date_digit(s[i]); };
    auto sep_at = [&](std::size_t i) { return i < s.size() && separators.find(s[i]) != std::string_view::npos; };
    for (std::size_t start = 0; start < s.size(); ++start) {
        if (!digit_at(start)) continue;
        for (std::size_t flen : {std::size_t{2}, std::size_t{1}}) {
            if (flen == 2 && !digit_at(start + 1)) continue;
            const std::size_t sep1 = start + flen;
            if (!sep_at(sep1)) continue;
            for (std::size_t slen : {std::size_t{2}, std::size_t{1}}) {
                const std::size_t second = sep1 + 1;
                if (!digit_at(second) || (slen == 2 && !digit_at(second + 1))) continue;
                const std::size_t sep2 = second + slen;
                if (!sep_at(sep2)) continue;
                const std::size_t year = sep2 + 1;
                if (digit_at(year) && digit_at(year + 1) && digit_at(year + 2) && digit_at(year + 3))
                    return CsvSlashDate{s.substr(start, flen), s.substr(second, slen), s.substr(year, 4)};
                // A two-digit year only for a date standing on its own: the
                // tail of an ISO date ("2024-01-05" holds "24-01-05") is none.
                if (digit_at(year) && digit_at(year + 1) && !digit_at(year + 2) && !(start > 0 && digit_at(start - 1)))
                    return CsvSlashDate{s.substr(start, flen), s.substr(second, slen), s.substr(year, 2)};
            }
        }
    }
    return std::nullopt;
}

std::optional<CsvSlashDate> slash_date_in(std::string_view s) { return numbered_date_in(s, "/-"); }

// A dotted date ("02.03.2026", "2.3.26"), written day first wherever dots are.
std::optional<CsvSlashDate> dotted_date_in(std::string_view s) { return numbered_date_in(s, "."); }

// First "DDDD-DD-DD" anywhere in the cell.
std::optional<std::string> iso_date_in(std::string_view s) {
    if (s.size() < 10) return std::nullopt;
    for (std::size_t i = 0; i + 10 <= s.size(); ++i) {
        bool fits = s[i + 4] == '-' && s[i + 7] == '-';
        constexpr std::size_t kIsoDigitAt[] = {0, 1, 2, 3, 5, 6, 8, 9};
        for (std::size_t k : kIsoDigitAt) fits = fits && csv_date_digit(s[i + k]);
        if (fits) return std::string(s.substr(i, 10));
    }
    return std::nullopt;
}

std::string csv_two_digits(std::string_view digits) {
    return digits.size() == 1 ? "0" + std::string(digits) : std::string(digits);
}

// One or two ASCII digits.
bool above_twelve(std::string_view number) {
    int value = 0;
    for (char c : number) value = value * 10 + (c - '0');
    return value > 12;
}

// The order a d/d/yyyy date can only be read in: none when both numbers
// could be a month (ambiguous) or neither could (no day either way).
std::optional<CsvDateOrder> only_order_of(const CsvSlashDate& d) {
    const bool first = above_twelve(d.first);
    const bool second = above_twelve(d.second);
    if (first == second) return std::nullopt;
    return first ? CsvDateOrder::DayFirst : CsvDateOrder::MonthFirst;
}

const char* csv_order_words(CsvDateOrder o) { return o == CsvDateOrder::DayFirst ? "day first" : "month first"; }

// The four-digit year of a d/d/yy or d/d/yyyy date.
std::string csv_full_year(std::string_view year) {
    if (year.size() != 2) return std::string(year);
    return std::to_string(dates::year_of_two_digits((year[0] - '0') * 10 + (year[1] - '0')));
}

}  // namespace

std::string normalize_csv_date(std::string_view cell, CsvDateOrder order) {
    if (auto d = slash_date_in(cell)) {
        const bool day_first = order == CsvDateOrder::DayFirst;
        return csv_full_year(d->year) + "-" + csv_two_digits(day_first ? d->second : d->first) + "-" +
               csv_two_digits(day_first ? d->first : d->second);
    }
    if (auto d = dotted_date_in(cell))
        return csv_full_year(d->year) + "-" + csv_two_digits(d->second) + "-" + csv_two_digits(d->first);
    if (auto d = iso_date_in(cell)) return *d;
    bool eight_digits = cell.size() == 8;
    for (char c : cell) eight_digits = eight_digits && csv_date_digit(c);
    if (eight_digits)
        return std::string(cell.substr(0, 4)) + "-" + std::string(cell.substr(4, 2)) + "-" +
               std::string(cell.substr(6, 2));
    return std::string(cell);
}

CsvDateOrderChoice choose_csv_date_order(const std::vector<CsvDateCell>& cells) {
    CsvDateOrderChoice out;
    const CsvDateCell* day_first = nullptr;
    const CsvDateCell* month_first = nullptr;
    for (const auto& c : cells) {
        const auto d = slash_date_in(c.cell);
        if (!d) continue;
        const auto order = only_order_of(*d);
        if (!order) continue;
        const CsvDateCell*& seen = *order == CsvDateOrder::DayFirst ? day_first : month_first;
        if (!seen) seen = &c;
        if (day_first && month_first) break;
    }
    if (day_first && month_first) {
        // The later of the two first witnesses contradicts what came before.
        const bool day_came_first = day_first->line < month_first->line;
        const CsvDateCell& earlier = day_came_first ? *day_first : *month_first;
        const CsvDateCell& later = day_came_first ? *month_first : *day_first;
        const CsvDateOrder later_order = day_came_first ? CsvDateOrder::MonthFirst : CsvDateOrder::DayFirst;
        const CsvDateOrder earlier_order = day_came_first ? CsvDateOrder::DayFirst : CsvDateOrder::MonthFirst;
        out.error = "Line " + std::to_string(later.line) + " of the CSV file has the date \"" +
                    std::string(later.cell) + "\", which can only be read " + csv_order_words(later_order) +
                    ", but line " + std::to_string(earlier.line) + " has \"" + std::string(earlier.cell) +
                    "\", which can only be read " + csv_order_words(earlier_order) +
                    ". Write every date in the file in the same order and upload it again.";
        return out;
    }
    if (day_first) out.order = CsvDateOrder::DayFirst;
    return out;
}

std::string describe_csv_date_reading(const std::vector<CsvDateCell>& cells, CsvDateOrder order) {
    const CsvDateCell* example = nullptr;
    bool two_digit_years = false;
    for (const auto& c : cells) {
        const auto d = slash_date_in(c.cell);
        if (!d) continue;
        if (!example) example = &c;
        two_digit_years |= d->year.size() == 2;
        if (two_digit_years) break;
    }
    if (!example) return {};
    std::string out = std::string("Dates read ") + csv_order_words(order) + ": \"" + std::string(example->cell) +
                      "\" is " + normalize_csv_date(example->cell, order) + ".";
    if (two_digit_years) out += std::string(" Two-digit years read ") + dates::kTwoDigitYearWindow + ".";
    return out;
}

}  // namespace qv::banking
