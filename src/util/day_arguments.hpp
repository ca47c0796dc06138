// The judgement of days in a command's arguments, shared by the window's
// typed binding (lib/command_binding.hpp, lib/day_arguments.hpp) and the LAN
// host's remote call (boundary/remote_call.hpp), so that both doors refuse a
// day that does not exist ("2026-02-30", "0000-00-00", "9999-99-99", "",
// "abc") in the same words.
//
//   an argument whose key names a day ("date", "asOfDate", "dateTo",
//   "payPeriodStart", "as_of_date", "start_date") holding a text: a real
//   "YYYY-MM-DD" day (util/read_date.hpp), else "Validation error: {Label}
//   must be a valid date in YYYY-MM-DD format" with the label spelled from the
//   key ("As of date", "Start date");
//   a member of a "filter" record whose key names a day ("date_from",
//   "start_date", "period_end", "as_of"): the same, or a day and a time
//   ("2026-03-02 14:05:00", a time-stamp bound), labelled "From date", "Start
//   date", "Period end", "As of".
// Null and absent pass (the reader decides whether the key may be missing); a
// value that is not a text is left to the argument's reader.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace qv {

// True when a key (camelCase argument or snake_case record field) names a
// day: "date", "asOf"/"as_of", a key ending in "Date"/"_date", "PeriodStart",
// "PeriodEnd", "period_start", "period_end", or beginning with "date_",
// "dateFrom", "dateTo", "periodStart", "periodEnd".
bool names_a_day(std::string_view key);

// The refusal text of argument `key` holding `value` (null when absent), or
// none when its days are real.
std::optional<std::string> day_argument_refusal(std::string_view key, const json::Value* value);

// False when day_argument_refusal never refuses argument `key`, whatever it
// holds (a key naming no day, other than "filter").
bool day_argument_may_refuse(std::string_view key);

}  // namespace qv
