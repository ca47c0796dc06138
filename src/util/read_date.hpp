// The check of a date a command reads by (as of, from, to): the same rule as
// a stored date, so that the text comparison of "YYYY-MM-DD" dates in the
// queries means what it says. "" would read nothing, "2026-1-5" would sort
// after "2026-09-30", "zzzz" after every date.
//
//   if (auto r = check_read_date(filter.date_from, "From date"); !r) return r;
//
// Commands that take such a date as a top-level argument declare it with
// lib::DateArg (lib/command_binding.hpp), which runs this check before the
// body; dates inside a filter record are checked with the same functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app_error.hpp"

namespace qv {

// A real day written exactly "YYYY-MM-DD" (zero-padded, year 1900-2100, the
// month's true length), else Validation "{label} must be a valid date in
// YYYY-MM-DD format" (also for an empty text).
Status check_read_date(std::string_view text, std::string_view label);

// Absent passes; a present text must pass check_read_date.
Status check_optional_read_date(const std::optional<std::string>& text, std::string_view label);

// A bound of a list read by day or by time stamp: a text that passes
// check_read_date, or such a day followed by " " or "T" and a time
// "HH:MM:SS" (00:00:00 to 23:59:59), as stored time stamps are written; else
// Validation "{label} must be a valid date in YYYY-MM-DD format".
Status check_read_moment(std::string_view text, std::string_view label);

// A report's period: check_read_date of the start ("Start date") and the end
// ("End date"), then check_read_order.
Status check_read_period(std::string_view start, std::string_view end);

// Two days already read by check_read_date: "The report period ends before
// it starts" for an end before the start (the same day at both ends passes).
// lib::DateArg runs it for a command's "startDate" and "endDate" pair.
Status check_read_order(std::string_view start, std::string_view end);

}  // namespace qv
