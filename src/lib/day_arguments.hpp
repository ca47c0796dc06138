// The one rule for days in a command's arguments, run by the typed binding
// (lib/command_binding.hpp) for every JSON argument, so that no list, total or
// report is answered for a day that does not exist ("2026-02-30",
// "0000-00-00", "9999-99-99", "", "abc"). A body that refuses such a day
// keeps its own words (the LAN host's handler of the same service says the
// same); a body that answers ok, or that nothing was found, without changing
// the books is refused with the words below instead. A body that changed the books has taken the text
// as its service reads it (a blank payment day for today) and keeps its
// answer.
//
//   a top-level text argument whose key names a day ("date", "asOfDate",
//   "dateTo", "payPeriodStart", "periodEnd"): a real "YYYY-MM-DD" day
//   (util/read_date.hpp), else "Validation error: {Label} must be a valid date
//   in YYYY-MM-DD format" with the label spelled from the key;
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

namespace qv::lib {

// True when a key (camelCase argument or snake_case record field) names a
// day: "date", "asOf"/"as_of", a key ending in "Date"/"_date", "PeriodStart",
// "PeriodEnd", "period_start", "period_end", or beginning with "date_",
// "dateFrom", "dateTo", "periodStart", "periodEnd".
bool names_a_day(std::string_view key);

// The refusal text of argument `key` holding `value` (null when absent), or
// none when its days are real.
std::optional<std::string> day_argument_refusal(std::string_view key, const json::Value* value);

class AppState;
// The count of rows the open books' connection has changed since it opened
// (-1 without open books), read under the connection lock: equal before and
// after a body when it wrote nothing.
using BooksChangeCount = long long;
BooksChangeCount books_change_count(AppState& state);

}  // namespace qv::lib
