/*
 * Does calendar arithmetic and turns dates and instants into text and back. Months and years are
 * added on a month index counted from year 0, days and weeks on a day count from 1970-01-01; a
 * result outside years 0 to 9999 comes back as none. The RFC 3339 functions split an instant into
 * whole seconds and a fraction and use the same day count. Only local_now_formatted and
 * local_time_rfc3339 consult the time zone.
 */
#include "util/dates.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace qv::dates {

std::string local_now_formatted(const char* pattern) {
    const std::time_t t = std::time(nullptr);
    // The zone is read again (tzset, a look at the zone file) when the second
    // or the TZ variable has changed since this thread last asked: an import
    // asks for today once per record.
    thread_local std::time_t last_second = -1;
    thread_local std::string last_zone;
    thread_local std::tm last{};
    const char* zone_env = std::getenv("TZ");
    // An environment value can't hold a NUL, so this one-character view marks an unset TZ and
    // never equals a set one.
    const std::string_view zone = zone_env != nullptr ? std::string_view(zone_env) : std::string_view("\0", 1);
    if (t != last_second || zone != last_zone) {
        tzset();
        localtime_r(&t, &last);
        last_second = t;
        last_zone.assign(zone);
    }
    char buf[128];
    // strftime returns 0 when the text doesn't fit the buffer, which gives an empty string here.
    const std::size_t n = std::strftime(buf, sizeof buf, pattern, &last);
    return std::string(buf, n);
}

std::string local_timestamp_now() { return local_now_formatted("%Y-%m-%dT%H:%M:%S"); }
std::string local_today() { return local_now_formatted("%Y-%m-%d"); }

namespace {

// The value of `n` ASCII digits, or -1 when one of them is not a digit.
int digits(std::string_view s) {
    // Callers pass two or four characters, so the value can't overflow.
    int v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// The supported years, and the month index (from year 0) of the last month.
constexpr int kMaxYear = 9999;
// 10,000 * 12 - 1 = 119,999, which is December 9999.
constexpr std::int64_t kLastMonthIndex = (kMaxYear + 1) * 12 - 1;
// More days than the supported years span: a step this long always leaves them.
constexpr std::int64_t kMaxDaySpan = 4'000'000;

// Plain division cuts toward zero. One is taken off when there is a remainder and the signs
// differ, so -1 by 86,400 gives -1 and a moment before 1970 falls on the day before.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

// 69 becomes 2069 and 70 becomes 1970; a number outside 0 to 99 is taken as a full year.
int year_of_two_digits(int two_digit_year) {
    if (two_digit_year < 0 || two_digit_year > 99) return two_digit_year;
    return two_digit_year + (two_digit_year < 70 ? 2000 : 1900);
}

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Keeps a bad month from indexing outside the table.
    if (month < 1 || month > 12) return 28;
    if (month == 2 && is_leap_year(year)) return 29;
    return kDays[month - 1];
}

bool is_month_end(const CivilDate& d) { return d.day == days_in_month(d.year, d.month); }

// Takes exactly "YYYY-MM-DD" with a day that exists: "2023-02-29" is refused, year 0000 is
// accepted. The size test comes first because the fixed positions below depend on it.
std::optional<CivilDate> parse_civil_date(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const int y = digits(text.substr(0, 4));
    const int m = digits(text.substr(5, 2));
    const int d = digits(text.substr(8, 2));
    // A -1 from digits() fails these range tests too; the year is tested before days_in_month uses
    // it.
    if (y < 0 || m < 1 || m > 12 || d < 1 || d > days_in_month(y, m)) return std::nullopt;
    return CivilDate{y, m, d};
}

std::string format_civil_date(const CivilDate& d) {
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string display_date(std::string_view civil_text) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto d = parse_civil_date(civil_text);
    // Text that is no date is shown as it came.
    if (!d) return std::string(civil_text);
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%s %d, %04d", kMonths[d->month - 1], d->day, d->year);
    return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// "2024-03-05" becomes "Mar-5-2024". The date test comes first so that other text keeps its blanks
// and commas.
std::string file_name_date(std::string_view civil_text) {
    if (!parse_civil_date(civil_text)) return std::string(civil_text);
    std::string name;
    for (const char c : display_date(civil_text)) {
        if (c == ' ') name += '-';
        else if (c != ',') name += c;
    }
    return name;
}

// Only the year and month of d count: 2024-01-15 plus 1 gives 2024-02-29, and 0 gives the end of
// d's own month.
std::optional<CivilDate> month_end_after(const CivilDate& d, std::int64_t months) {
    const auto first = add_months(CivilDate{d.year, d.month, 1}, months);
    if (!first) return std::nullopt;
    return CivilDate{first->year, first->month, days_in_month(first->year, first->month)};
}

std::optional<CivilDate> add_months(const CivilDate& d, std::int64_t months) {
    // Month index counted from year 0; bounded so the sum cannot overflow.
    if (months > kLastMonthIndex || months < -kLastMonthIndex) return std::nullopt;
    const std::int64_t t = static_cast<std::int64_t>(d.year) * 12 + (d.month - 1) + months;
    // Negative indexes must go before the division, since / and % would cut them toward zero.
    if (t < 0 || t > kLastMonthIndex) return std::nullopt;
    const int year = static_cast<int>(t / 12);
    const int month = static_cast<int>(t % 12) + 1;
    const int last = days_in_month(year, month);
    // The day is held to the month's length: 2024-01-31 plus 1 has index 24,289, so February 2024,
    // and day 29. Stepping back by 1 then gives January 29, not 31.
    return CivilDate{year, month, d.day < last ? d.day : last};
}

std::optional<CivilDate> add_years(const CivilDate& d, std::int64_t years) {
    // Keeps years * 12 from overflowing; add_months makes the exact range check.
    if (years > kMaxYear + 1 || years < -(kMaxYear + 1)) return std::nullopt;
    return add_months(d, years * 12);
}

// Days from civil and back after Howard Hinnant's public-domain algorithms
// (eras of 400 years, years starting in March).
std::int64_t days_since_epoch(const CivilDate& d) {
    const std::int64_t y = d.year - (d.month <= 2 ? 1 : 0);
    const std::int64_t era = floor_div(y, 400);
    const std::int64_t yoe = y - era * 400;
    // March is 0 and February 11, so a leap day is the last day of its year and shifts no later
    // month.
    const std::int64_t mp = (d.month + 9) % 12;
    // (153 * mp + 2) / 5 is the number of days before the month: 0 for March, 31 for April, 61 for
    // May.
    const std::int64_t doy = (153 * mp + 2) / 5 + d.day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146,097 days, and 719,468 days lie between 0000-03-01 and 1970-01-01, which
    // therefore gives 0.
    return era * 146097 + doe - 719468;
}

std::optional<CivilDate> date_from_days_since_epoch(std::int64_t days) {
    if (days < -kMaxDaySpan || days > kMaxDaySpan) return std::nullopt;
    const std::int64_t z = days + 719468;
    const std::int64_t era = floor_div(z, 146097);
    const std::int64_t doe = z - era * 146097;
    // The corrections take out the leap days, so the last day of a leap year isn't counted into
    // the next one.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close a March-based year, so they belong to the next calendar year.
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    if (year < 0 || year > kMaxYear) return std::nullopt;
    return CivilDate{static_cast<int>(year), month, day};
}

std::optional<CivilDate> add_days(const CivilDate& d, std::int64_t days) {
    // Years 0 to 9999 hold 3,652,425 days, so a step within this bound can still leave them; the
    // conversion back decides that.
    if (days < -kMaxDaySpan || days > kMaxDaySpan) return std::nullopt;
    return date_from_days_since_epoch(days_since_epoch(d) + days);
}

std::optional<CivilDate> add_weeks(const CivilDate& d, std::int64_t weeks) {
    // Bounds the product below; add_days then tests the days themselves.
    if (weeks < -kMaxDaySpan || weeks > kMaxDaySpan) return std::nullopt;
    return add_days(d, weeks * 7);
}

namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

// "YYYY-MM-DDTHH:MM:SS" of the seconds since the epoch (wall clock, no zone).
std::string wall_clock_text(std::int64_t seconds) {
    // Rounding down keeps in_day within 0 to 86,399: second -1 is day -1 at 23:59:59.
    const std::int64_t days = floor_div(seconds, 86400);
    const std::int64_t in_day = seconds - days * 86400;
    const auto date = date_from_days_since_epoch(days);
    char buf[48];
    // A day outside the supported years is written as 0000-01-01, so the empty optional is never
    // read.
    const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", date ? date->year : 0,
                                date ? date->month : 1, date ? date->day : 1, static_cast<int>(in_day / 3600),
                                static_cast<int>(in_day / 60 % 60), static_cast<int>(in_day % 60));
    return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// ".250", ".123456", ".000000001"; empty for a zero fraction.
std::string fraction_text(std::int64_t nanos) {
    if (nanos == 0) return {};
    char buf[32];
    // Uses the shortest of 3, 6 or 9 digits that loses nothing: 120,000 ns gives ".000120".
    if (nanos % 1'000'000 == 0) std::snprintf(buf, sizeof buf, ".%03lld", static_cast<long long>(nanos / 1'000'000));
    else if (nanos % 1'000 == 0) std::snprintf(buf, sizeof buf, ".%06lld", static_cast<long long>(nanos / 1'000));
    else std::snprintf(buf, sizeof buf, ".%09lld", static_cast<long long>(nanos));
    return buf;
}

std::string offset_text(std::int32_t offset_minutes) {
    // The sign is written apart from the hours because -30 / 60 is 0 and "-00:30" would lose it.
    const char sign = offset_minutes < 0 ? '-' : '+';
    const int m = offset_minutes < 0 ? -offset_minutes : offset_minutes;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", sign, m / 60, m % 60);
    return buf;
}

}  // namespace

Instant now_instant() {
    return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
}

std::string rfc3339_at_offset(Instant t, std::int32_t offset_seconds) {
    const std::int32_t offset_minutes = offset_seconds / 60;  // cut toward zero
    const std::int64_t ns = t.time_since_epoch().count();
    // Rounded down so the fraction is never negative: -1 ns is second -1 plus 999,999,999 ns.
    const std::int64_t seconds = floor_div(ns, kNanosPerSecond);
    const std::int64_t nanos = ns - seconds * kNanosPerSecond;
    // The clock is shifted by the same whole minutes that the offset text shows, so the text still
    // names the instant t.
    return wall_clock_text(seconds + std::int64_t{offset_minutes} * 60) + fraction_text(nanos) +
           offset_text(offset_minutes);
}

std::string local_time_rfc3339(Instant t) {
    const std::int64_t seconds = floor_div(t.time_since_epoch().count(), kNanosPerSecond);
    const std::time_t tt = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // localtime_r need not read TZ again by itself. The offset taken is the one in force at t, not
    // today's.
    tzset();
    localtime_r(&tt, &tm);
    return rfc3339_at_offset(t, static_cast<std::int32_t>(tm.tm_gmtoff));
}

std::optional<Rfc3339Time> parse_rfc3339(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS is 19 characters; the shortest offset is "Z".
    if (text.size() < 20) return std::nullopt;
    const auto date = parse_civil_date(text.substr(0, 10));
    if (!date) return std::nullopt;
    if (text[10] != 'T' && text[10] != 't') return std::nullopt;
    if (text[13] != ':' || text[16] != ':') return std::nullopt;
    const int hh = digits(text.substr(11, 2));
    const int mm = digits(text.substr(14, 2));
    const int ss = digits(text.substr(17, 2));
    // A leap second, written as 60, is refused.
    if (hh < 0 || hh > 23 || mm < 0 || mm > 59 || ss < 0 || ss > 59) return std::nullopt;
    std::size_t pos = 19;
    std::int64_t nanos = 0;
    if (text[pos] == '.') {
        ++pos;
        const std::size_t start = pos;
        // The first digit is worth 100,000,000 ns, so ".25" adds 200,000,000 and 50,000,000. After
        // nine digits the scale is 0 and further digits are read but add nothing.
        std::int64_t scale = 100'000'000;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            nanos += (text[pos] - '0') * scale;
            scale /= 10;
            ++pos;
        }
        if (pos == start) return std::nullopt;
    }
    // A time without an offset is refused.
    if (pos >= text.size()) return std::nullopt;
    std::int32_t offset = 0;
    const char z = text[pos];
    if (z == 'Z' || z == 'z') {
        if (pos + 1 != text.size()) return std::nullopt;
    } else if (z == '+' || z == '-') {
        // Exactly six characters, as in "+05:45", so nothing can follow the offset.
        if (text.size() - pos != 6 || text[pos + 3] != ':') return std::nullopt;
        const int oh = digits(text.substr(pos + 1, 2));
        const int om = digits(text.substr(pos + 4, 2));
        if (oh < 0 || oh > 23 || om < 0 || om > 59) return std::nullopt;
        offset = (oh * 3600 + om * 60) * (z == '-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    const std::int64_t local_seconds = days_since_epoch(*date) * 86400 + hh * 3600 + mm * 60 + ss;
    // The offset is how far local time is ahead of UTC: 10:00 at +02:00 is 08:00 UTC.
    const std::int64_t utc_seconds = local_seconds - offset;
    return Rfc3339Time{Instant(std::chrono::nanoseconds(utc_seconds * kNanosPerSecond + nanos)), offset};
}

}  // namespace qv::dates
