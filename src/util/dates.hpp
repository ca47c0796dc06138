// The one date module. Civil dates are "%Y-%m-%d" text; "local" means the
// system time zone (TZ / /etc/localtime).
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::dates {

// Local wall-clock time now as "%Y-%m-%dT%H:%M:%S" (no zone), e.g. 2026-01-31T14:05:09.
std::string local_timestamp_now();
// Local date today as "%Y-%m-%d".
std::string local_today();
// Local time now formatted with a strftime pattern.
std::string local_now_formatted(const char* pattern);

// A day of the proleptic Gregorian calendar; ordered by calendar.
struct CivilDate {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..days_in_month
    friend auto operator<=>(const CivilDate&, const CivilDate&) = default;
};

// Reads exactly "YYYY-MM-DD": a four-digit year, a two-digit month and a
// two-digit day naming a day that exists (leap years counted). Anything else
// (other lengths, signs, blanks, the 31st of a 30-day month) gives none. The
// strict form matters: stored dates are compared as text, which is calendar
// order only for zero-padded four-digit years.
std::optional<CivilDate> parse_civil_date(std::string_view text);

// "YYYY-MM-DD". Years outside 0..9999 are written as printf's %04d gives them.
std::string format_civil_date(const CivilDate& d);

// A stored date as the screens write it, for words kept in the books (a
// memo): "2026-11-29" -> "Nov 29, 2026", with plain spaces so that a search,
// an export or another program reads the words as typed (the screens keep a
// written date on one line themselves). A text that is not a civil date is
// given back unchanged.
std::string display_date(std::string_view civil_text);

// The same written date for a file name, without blanks or commas:
// "2026-01-01" -> "Jan-1-2026". A text that is not a civil date is given back
// unchanged.
std::string file_name_date(std::string_view civil_text);

// The year a two-digit year (0..99) written in a date stands for, by the
// window banks and exporters use: 00..69 are 2000..2069, 70..99 are
// 1970..1999. Any other value is returned as it is.
int year_of_two_digits(int two_digit_year);

// The window of year_of_two_digits in words, for a preview that says how a
// file's dates were read: "00–69 as 2000–2069, 70–99 as 1970–1999".
inline constexpr const char* kTwoDigitYearWindow = "00\u201369 as 2000\u20132069, 70\u201399 as 1970\u20131999";

// True for the leap years of the Gregorian calendar.
bool is_leap_year(int year);

// 28..31 for month 1..12 of `year`; 28 for a month outside 1..12.
int days_in_month(int year, int month);

// True when `d` is the last day of its month.
bool is_month_end(const CivilDate& d);

// The last day of the month lying `months` months after the month of `d`
// (0: the end of d's own month, -1: the end of the month before). None when
// that month falls outside the years 0..9999, which "YYYY-MM-DD" cannot write.
std::optional<CivilDate> month_end_after(const CivilDate& d, std::int64_t months);

// Arithmetic on days of the years 0..9999 (what "YYYY-MM-DD" writes); a result
// outside them, or a step too long to reach one, gives none.
//   add_days    `days` days later (earlier when negative)
//   add_weeks   7 x `weeks` days later
//   add_months  the same day `months` calendar months later, cut to the
//               target month's length: 2026-01-31 + 1 is 2026-02-28,
//               2024-01-31 + 1 is 2024-02-29
//   add_years   12 x `years` months later: 2024-02-29 + 1 is 2025-02-28
std::optional<CivilDate> add_days(const CivilDate& d, std::int64_t days);
std::optional<CivilDate> add_weeks(const CivilDate& d, std::int64_t weeks);
std::optional<CivilDate> add_months(const CivilDate& d, std::int64_t months);
std::optional<CivilDate> add_years(const CivilDate& d, std::int64_t years);

// Days since 1970-01-01 (negative before), and back (none outside 0..9999).
std::int64_t days_since_epoch(const CivilDate& d);
std::optional<CivilDate> date_from_days_since_epoch(std::int64_t days);

// An instant of time in nanoseconds since 1970-01-01T00:00:00Z.
using Instant = std::chrono::sys_time<std::chrono::nanoseconds>;

// The present instant of the system clock.
Instant now_instant();

// `t` as RFC 3339 in the system's local time with that moment's own offset,
// e.g. 2026-01-05T14:03:07.250-05:00. The offset is +HH:MM or -HH:MM (an
// offset of zero is "+00:00", never "Z"); seconds are always written; a
// fraction only when the sub-second part is not zero, with 3, 6 or 9 digits,
// the fewest that hold it exactly. (A zone whose offset is not whole minutes
// is written at that offset cut to whole minutes, still naming `t` exactly.)
std::string local_time_rfc3339(Instant t);

// `t` in the same form at a fixed offset from UTC, in seconds east (cut to
// whole minutes).
std::string rfc3339_at_offset(Instant t, std::int32_t offset_seconds);

// A time read from RFC 3339 text: the instant it names and the offset it was
// written with (seconds east of UTC; "Z" is 0).
struct Rfc3339Time {
    Instant instant;
    std::int32_t offset_seconds = 0;
};

// Reads "YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM)" ("t" and "z" in
// lower case allowed). The day must exist, hours 0..23, minutes and seconds
// 0..59 (no leap second), offsets up to 23:59; fraction digits past the ninth
// are cut. Anything else (no offset, blanks, other separators) gives none.
std::optional<Rfc3339Time> parse_rfc3339(std::string_view text);

}  // namespace qv::dates
