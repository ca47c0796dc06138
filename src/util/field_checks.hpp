// Checks of single form fields shared by the services: each refusal is a
// Validation error whose message names the field by its label.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "app_error.hpp"

namespace qv {

// Refuses text that is empty after trimming Unicode white space (spaces, tabs,
// line ends, and also a no-break or ideographic space, which show as nothing
// in a picker just the same; util/unicode_space.hpp): "{label} cannot be
// empty".
Status require_non_empty(std::string_view text, std::string_view label);

// Lets an absent text pass; refuses a present one that is empty after
// trimming Unicode white space as require_non_empty does: "{label} cannot be
// blank".
Status require_not_blank(const std::optional<std::string>& text, std::string_view label);
// Refuses text longer than `max` characters (code points, not bytes):
// "{label} cannot exceed {max} characters".
Status require_max_chars(std::string_view text, std::size_t max, std::string_view label);

// Whether `percent` is within 0..100, ends included (NaN is not).
bool percent_within_range(double percent);

// Refuses a percentage outside 0..100, ends included (NaN is outside):
// "{label} must be between 0 and 100".
Status require_percent_range(double percent, std::string_view label);

// Checks a "YYYY-MM-DD" date field, in this order:
//   empty after trimming              -> "{label} cannot be empty"
//   not exactly three parts at "-"    -> "{label} must be in YYYY-MM-DD format"
//   a part that is not an unsigned decimal number (a leading "+" allowed), a
//   year outside 1900-2100, a month outside 1-12 or a day outside 1-31
//                                     -> "{label} must be a valid date in YYYY-MM-DD format"
// There is no calendar check beyond that (the 31st of a 30-day month passes)
// and the parts need not be zero-padded; the caller keeps its own text.
Status parse_date_field(std::string_view text, std::string_view label);

// parse_date_field, then a real day written exactly "YYYY-MM-DD" (zero-padded,
// the month's true length): else "{label} must be a valid date in YYYY-MM-DD
// format". For dates that are stored and compared as text, where "2026-02-30"
// or "2026-1-5" would sort and step wrongly.
Status parse_calendar_date_field(std::string_view text, std::string_view label);

// Refuses a period whose end comes before its start: "{what} ends before it
// starts" ("The budget ends before it starts"). Both ends are dates already
// checked as "YYYY-MM-DD", so their texts compare as the days do; the same
// day at both ends passes, and so does a period with an end not given (empty).
Status require_dates_in_order(std::string_view start, std::string_view end, std::string_view what);

// A time of day written "HH:MM" or "HH:MM:SS" (two digits each, hours 00-23,
// minutes and seconds 00-59), else "{label} must be a real time (HH:MM)".
Status require_time_of_day(std::string_view text, std::string_view label);

}  // namespace qv

namespace qv {

// Lets an absent or blank address pass; refuses one whose trimmed text does
// not split at "@" into exactly two parts, the first not empty and the second
// holding a ".": "{label} is not a valid email address".
Status validate_optional_email(const std::optional<std::string>& email, std::string_view label);

// validate_optional_email for a required address: empty after trimming
// blanks is "{label} cannot be empty".
Status validate_email_address(std::string_view email, std::string_view label);

// Refuses text that is not exactly one of `allowed` (case and blanks count):
// "{label} must be one of: {a}, {b}, ...".
Status require_one_of(std::string_view text, std::initializer_list<std::string_view> allowed, std::string_view label);

}  // namespace qv

namespace qv {

// The longest name, title or code a record keeps (a company, a person, a
// project, a vehicle): longer text is a mistake or an attack, never a name.
inline constexpr std::size_t kNameMaxChars = 200;

// Text shown on screens, printed on forms and written into files: refuses
// bytes that are not UTF-8 and every control character (U+0000-U+001F,
// U+007F-U+009F, so also a NUL, a tab and a line break): "{label} cannot
// contain control characters such as line breaks or tabs"; then
// require_max_chars. Empty text passes (emptiness is the caller's rule).
Status require_plain_text(std::string_view text, std::size_t max, std::string_view label);
// Absent passes; a present text must pass require_plain_text.
Status require_optional_plain_text(const std::optional<std::string>& text, std::size_t max, std::string_view label);

// The digits of a number typed with separators (an SSN, a routing or an
// account number): the text may hold ASCII digits, spaces and "-" only; else
// "{label} can hold only digits (spaces and dashes between them are fine)".
// The digits in order, "" when there are none; their count is the caller's
// rule.
Result<std::string> digits_of_number(std::string_view text, std::string_view label);

// The tax years the program figures payroll taxes and forms for: the years
// a tax table can be kept for.
inline constexpr std::int32_t kFirstTaxYear = 2000;
inline constexpr std::int32_t kLastTaxYear = 2100;

// "{label} must be from 2000 to 2100, the years the program has tax tables
// for" for a year outside kFirstTaxYear..kLastTaxYear.
Status require_tax_year(std::int64_t year, std::string_view label);

// The two-letter code of one of the 50 states or the District of Columbia,
// blanks trimmed and ASCII letters upper-cased (" il " is "IL"); else
// Validation "{label} must be the two-letter code of a US state (such as
// TX)".
Result<std::string> us_state_code(std::string_view text, std::string_view label);
// Absent or blank passes; any other text must pass us_state_code.
Status require_optional_state_code(const std::optional<std::string>& text, std::string_view label);

}  // namespace qv
