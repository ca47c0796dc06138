/*
 * Steps a recurring schedule from one date to the next and tells whether it is due, from the
 * arguments and, for an unreadable date, today's local date.
 */
#include "services/ledger/recurring_journal_schedule.hpp"

#include "models/ledger/recurring_journal_entry.hpp"
#include "util/dates.hpp"

namespace qv::ledger {

std::optional<std::string> step_recurring_date(models::RecurringFrequency frequency, std::string_view date,
                                               std::int32_t interval_count) {
    using models::RecurringFrequency;
    std::optional<dates::CivilDate> start = dates::parse_civil_date(date);
    if (!start) start = dates::parse_civil_date(dates::local_today());
    if (!start) return std::nullopt;
    // Widened to 64 bits before the multiplications below, so 12 * n cannot overflow.
    const std::int64_t n = interval_count;

    std::optional<dates::CivilDate> next;
    switch (frequency) {
        case RecurringFrequency::Weekly: next = dates::add_weeks(*start, n); break;
        case RecurringFrequency::Biweekly: next = dates::add_weeks(*start, 2 * n); break;
        case RecurringFrequency::Monthly:
        case RecurringFrequency::Quarterly:
        case RecurringFrequency::Yearly: {
            const std::int64_t per = frequency == RecurringFrequency::Monthly     ? 1
                                     : frequency == RecurringFrequency::Quarterly ? 3
                                                                                  : 12;
            next = dates::add_months(*start, per * n);
            // The day carried over from 2026-02-28 would give 2026-03-28; a start on a month end
            // is moved on to 2026-03-31.
            if (next && dates::is_month_end(*start)) next->day = dates::days_in_month(next->year, next->month);
            break;
        }
    }
    if (!next) return std::nullopt;
    return dates::format_civil_date(*next);
}

bool is_recurring_entry_due(const models::RecurringJournalEntry& schedule, std::string_view as_of) {
    if (!schedule.is_active) return false;
    // Text order is date order only for zero-padded year-month-day dates.
    if (std::string_view(schedule.next_run_date) > as_of) return false;
    // The end date is inclusive: ending 2026-06-30, an occurrence on 2026-06-30 is due and one on
    // 2026-07-01 is not.
    return !schedule.end_date || schedule.next_run_date <= *schedule.end_date;
}

}  // namespace qv::ledger
