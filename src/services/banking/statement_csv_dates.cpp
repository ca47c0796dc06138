// The dates of a CSV statement: the patterns a date cell is read by, and the
// one order (month first or day first) in which a whole file's d/d/yyyy
// dates are read. No std::expected: compiled by the fuzz build.
#include <cstdlib>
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

// The month a name gives (1..12): the English name in full or its first
// three letters ("Sept" too), any case; 0 for none.
int month_of_name(std::string_view word) {
    constexpr std::string_view kMonths[] = {"january", "february", "march",     "april",   "may",      "june",
                                            "july",    "august",   "september", "october", "november", "december"};
    if (word.size() < 3) return 0;
    std::string lower;
    for (char c : word) lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    for (int m = 0; m < 12; ++m) {
        const std::string_view full = kMonths[m];
        if (lower == full || lower == full.substr(0, 3) || (m == 8 && lower == "sept")) return m + 1;
    }
    return 0;
}

bool csv_date_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A date written with its month's name, read from the start of the cell:
// "06 May 2020", "5-Jan-2026", "01 Jan 01" (day, month, year cut by blanks,
// "-", "/" or "."), "Jan 5, 2026", "January 5 2026" (month, day, an optional
// comma, year). The year has four digits or two; the date ends the cell or
// is followed by a blank or "T" (a time). Not checked against the calendar.
struct CsvNamedMonthDate {
    int month = 0;
    std::string_view day;   // one or two digits
    std::string_view year;  // four digits or two
};

class CsvDateScanner {
public:
    explicit CsvDateScanner(std::string_view s) : s_(s) {}
    std::string_view digits(std::size_t least, std::size_t most) {
        std::size_t n = 0;
        while (at_ + n < s_.size() && n < most && csv_date_digit(s_[at_ + n])) ++n;
        if (n < least || (at_ + n < s_.size() && csv_date_digit(s_[at_ + n]))) return {};
        return take(n);
    }
    std::string_view letters() {
        std::size_t n = 0;
        while (at_ + n < s_.size() && csv_date_letter(s_[at_ + n])) ++n;
        return take(n);
    }
    // Blanks, or one of "-/." between blanks; false when nothing cuts here.
    bool separator(bool comma_allowed) {
        const std::size_t from = at_;
        if (comma_allowed && at_ < s_.size() && s_[at_] == ',') ++at_;
        while (at_ < s_.size() && s_[at_] == ' ') ++at_;
        if (at_ == from && at_ < s_.size() && (s_[at_] == '-' || s_[at_] == '/' || s_[at_] == '.')) {
            ++at_;
            while (at_ < s_.size() && s_[at_] == ' ') ++at_;
        }
        return at_ > from;
    }
    bool date_ends() const { return at_ == s_.size() || s_[at_] == ' ' || s_[at_] == 'T'; }

private:
    std::string_view take(std::size_t n) {
        const std::string_view out = s_.substr(at_, n);
        at_ += n;
        return out;
    }
    std::string_view s_;
    std::size_t at_ = 0;
};

std::string_view csv_year_digits(CsvDateScanner& scan) {
    std::string_view year = scan.digits(4, 4);
    if (year.empty()) year = scan.digits(2, 2);
    return year;
}

std::optional<CsvNamedMonthDate> named_month_date_in(std::string_view cell) {
    {
        CsvDateScanner scan(cell);
        CsvNamedMonthDate d;
        d.day = scan.digits(1, 2);
        if (!d.day.empty() && scan.separator(false) && (d.month = month_of_name(scan.letters())) != 0 &&
            scan.separator(false) && !(d.year = csv_year_digits(scan)).empty() && scan.date_ends())
            return d;
    }
    CsvDateScanner scan(cell);
    CsvNamedMonthDate d;
    d.month = month_of_name(scan.letters());
    if (d.month != 0 && scan.separator(false) && !(d.day = scan.digits(1, 2)).empty() && scan.separator(true) &&
        !(d.year = csv_year_digits(scan)).empty() && scan.date_ends())
        return d;
    return std::nullopt;
}

// The year of a month-name date: four digits as written; two digits in the
// century that puts the year nearest `file_year` (the latest four-digit year
// of the file's dates), else in the 2000s.
int named_month_year(std::string_view year, std::optional<int> file_year) {
    int value = 0;
    for (char c : year) value = value * 10 + (c - '0');
    if (year.size() != 2) return value;
    if (!file_year) return 2000 + value;
    int best = (*file_year / 100) * 100 + value;
    for (int candidate : {best - 100, best + 100})
        if (std::abs(candidate - *file_year) < std::abs(best - *file_year)) best = candidate;
    return best;
}

std::string csv_four_digits(int year) {
    std::string out = std::to_string(year);
    while (out.size() < 4) out.insert(out.begin(), '0');
    return out;
}

// The four-digit year of a d/d/yy or d/d/yyyy date.
std::string csv_full_year(std::string_view year) {
    if (year.size() != 2) return std::string(year);
    return std::to_string(dates::year_of_two_digits((year[0] - '0') * 10 + (year[1] - '0')));
}

// The year of a date cell written with four digits (d/d/yyyy, ISO, a
// month-name date); none for a cell without one.
std::optional<int> four_digit_year_in(std::string_view cell) {
    std::string_view year;
    if (const auto d = slash_date_in(cell)) year = d->year;
    else if (const auto iso = iso_date_in(cell)) return std::atoi(iso->substr(0, 4).c_str());
    else if (const auto named = named_month_date_in(cell)) year = named->year;
    if (year.size() != 4) return std::nullopt;
    return std::atoi(std::string(year).c_str());
}

}  // namespace

std::string normalize_csv_date(std::string_view cell, CsvDateOrder order, std::optional<int> file_year) {
    if (auto d = slash_date_in(cell)) {
        const bool day_first = order == CsvDateOrder::DayFirst;
        return csv_full_year(d->year) + "-" + csv_two_digits(day_first ? d->second : d->first) + "-" +
               csv_two_digits(day_first ? d->first : d->second);
    }
    if (auto d = dotted_date_in(cell))
        return csv_full_year(d->year) + "-" + csv_two_digits(d->second) + "-" + csv_two_digits(d->first);
    if (auto d = iso_date_in(cell)) return *d;
    if (auto d = named_month_date_in(cell))
        return csv_four_digits(named_month_year(d->year, file_year)) + "-" +
               csv_two_digits(std::to_string(d->month)) + "-" + csv_two_digits(d->day);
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
    for (const auto& c : cells)
        if (const auto year = four_digit_year_in(c.cell); year && (!out.file_year || *year > *out.file_year))
            out.file_year = year;
    return out;
}

std::string describe_csv_date_reading(const std::vector<CsvDateCell>& cells, CsvDateOrder order,
                                      std::optional<int> file_year) {
    const CsvDateCell* example = nullptr;
    const CsvDateCell* named_example = nullptr;  // the first month-name date with a two-digit year
    bool two_digit_years = false;
    for (const auto& c : cells) {
        if (const auto d = slash_date_in(c.cell)) {
            if (!example) example = &c;
            two_digit_years |= d->year.size() == 2;
        } else if (const auto named = named_month_date_in(c.cell); named && named->year.size() == 2) {
            if (!named_example) named_example = &c;
        }
        if (two_digit_years && named_example) break;
    }
    std::string out;
    if (example) {
        out = std::string("Dates read ") + csv_order_words(order) + ": \"" + std::string(example->cell) + "\" is " +
              normalize_csv_date(example->cell, order, file_year) + ".";
        if (two_digit_years) out += std::string(" Two-digit years read ") + dates::kTwoDigitYearWindow + ".";
    }
    if (named_example) {
        if (!out.empty()) out += ' ';
        out += "\"" + std::string(named_example->cell) + "\" is " +
               normalize_csv_date(named_example->cell, order, file_year) +
               (file_year ? ": a two-digit year with a month's name is read nearest " + std::to_string(*file_year) +
                                ", the latest year the file writes in full."
                          : ": a two-digit year with a month's name is read in the 2000s.");
    }
    return out;
}

}  // namespace qv::banking
