// How a period of civil dates splits over a kept day table and its month
// table (the derived cash and receipt totals): whole months from the month
// rows, the days at either end from the day rows.
#pragma once

#include <string>
#include <string_view>

namespace qv::repo {

// With F the first date's seven characters, F' F with its last character
// raised (every text starting with F sorts in [F, F'), and the month key of
// any later date sorts at or after F') and T the last date's seven
// characters, a date d of the period [first, last] lies in exactly one of:
// [first, first_days_end) (days), a month in [months_from, months_before)
// (every date under such a month key sorts inside the period), or
// [last_days_start, last] (days). A first date shorter than seven
// characters, or one whose seventh cannot be raised, is read from the day
// rows alone (no months, no first part).
struct KeptPeriodParts {
    std::string months_from, months_before, first_days_end, last_days_start;
};

KeptPeriodParts kept_period_parts(std::string_view first, std::string_view last);

}  // namespace qv::repo
