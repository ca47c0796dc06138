// The calendar of recurring documents (journal entries, invoices, bills): the
// step from one occurrence to the next, and when a schedule is due.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "models/ledger/recurring_frequency.hpp"

namespace qv::models {
struct RecurringJournalEntry;
}

namespace qv::ledger {

// The occurrence after `date`, `interval_count` units on ("%Y-%m-%d"):
//   weekly 7 x n days, biweekly 14 x n days;
//   monthly, quarterly, yearly n, 3 x n or 12 x n calendar months. The day of
//   the month is kept and cut to the target month's length, except that a
//   month end stays a month end: 2026-01-31 -> 2026-02-28 -> 2026-03-31.
// A `date` that is not a "%Y-%m-%d" day counts from today's local date.
// None when the result would lie outside the years 0-9999 (a huge interval, or
// a negative one going back past year 1): the caller must not post such an
// occurrence nor treat the date as unchanged.
std::optional<std::string> step_recurring_date(models::RecurringFrequency frequency, std::string_view date,
                                               std::int32_t interval_count);

// Due on `as_of`: active, next_run_date <= as_of, and no end date or
// next_run_date <= end_date (dates compared as text).
bool is_recurring_entry_due(const models::RecurringJournalEntry& schedule, std::string_view as_of);

}  // namespace qv::ledger
