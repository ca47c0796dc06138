/*
 * Checks how a recurring schedule moves from one date to the next and when an entry counts as due.
 * Stepping is tested through a table of dates, due-ness on one entry whose fields change between
 * checks, so the later expectations there build on the earlier assignments. No database takes
 * part.
 */
#include "services/ledger/recurring_journal_schedule.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "models/ledger/recurring_journal_entry.hpp"
#include "util/dates.hpp"

namespace {

using qv::ledger::step_recurring_date;
using qv::models::RecurringFrequency;
using F = RecurringFrequency;

// An empty result becomes the text "none", so one table column can expect either a date or the
// lack of one.
std::string step(F f, const char* date, int n) { return step_recurring_date(f, date, n).value_or("none"); }

// A start on its month's last day lands on the last day of the target month: 2026-02-28 plus one
// month gives 03-31. A start on 2026-01-30 is only cut back to 02-28. Steps past year 9999 and
// counts at the int limits yield no date.
TEST(RecurringSchedule, StepsByFrequencyWithTheMonthEndRule) {
    struct Case {
        F f;
        const char* from;
        int n;
        const char* out;
    } cases[] = {
        {F::Monthly, "2026-01-31", 1, "2026-02-28"},   {F::Monthly, "2026-02-28", 1, "2026-03-31"},
        {F::Monthly, "2026-01-30", 1, "2026-02-28"},   {F::Monthly, "2024-01-29", 1, "2024-02-29"},
        {F::Monthly, "2025-03-31", 1, "2025-04-30"},   {F::Monthly, "2025-04-30", 1, "2025-05-31"},
        {F::Monthly, "2026-01-15", 1, "2026-02-15"},   {F::Monthly, "2026-12-10", 1, "2027-01-10"},
        {F::Monthly, "2026-03-31", -1, "2026-02-28"},  {F::Quarterly, "2026-11-30", 1, "2027-02-28"},
        {F::Quarterly, "2026-01-15", 2, "2026-07-15"}, {F::Yearly, "2024-02-29", 1, "2025-02-28"},
        {F::Yearly, "2025-02-28", 1, "2026-02-28"},    {F::Yearly, "2023-02-28", 1, "2024-02-29"},
        {F::Weekly, "2026-01-01", 1, "2026-01-08"},    {F::Weekly, "2026-12-29", 1, "2027-01-05"},
        {F::Biweekly, "2026-01-01", 2, "2026-01-29"},  {F::Biweekly, "2025-01-01", 3, "2025-02-12"},
        {F::Monthly, "9999-12-15", 1, "none"},         {F::Weekly, "9999-12-30", 1, "none"},
        {F::Yearly, "2026-01-01", std::numeric_limits<int>::max(), "none"},
        {F::Biweekly, "2026-01-01", std::numeric_limits<int>::min(), "none"},
    };
    for (const auto& c : cases) EXPECT_EQ(step(c.f, c.from, c.n), c.out) << c.from << " x" << c.n;
}

// 2026-02-30 has the right shape but is no real day, so it falls back to today just as plain text
// does.
TEST(RecurringSchedule, AnUnreadableStartCountsFromToday) {
    const auto today = *qv::dates::parse_civil_date(qv::dates::local_today());
    const auto expected = qv::dates::format_civil_date(*qv::dates::add_days(today, 7));
    EXPECT_EQ(step(F::Weekly, "not a date", 1), expected);
    EXPECT_EQ(step(F::Weekly, "2026-02-30", 1), expected);
}

TEST(RecurringSchedule, DueWhenActiveReachedAndNotEnded) {
    qv::models::RecurringJournalEntry s;
    s.next_run_date = "2025-03-31";
    EXPECT_TRUE(qv::ledger::is_recurring_entry_due(s, "2025-03-31"));
    EXPECT_FALSE(qv::ledger::is_recurring_entry_due(s, "2025-03-30"));
    // The end date limits next_run_date, not the day asked about: a run on its end date is still
    // due in June, a run of 04-30 is not.
    s.end_date = "2025-03-31";
    EXPECT_TRUE(qv::ledger::is_recurring_entry_due(s, "2025-06-01"));
    s.next_run_date = "2025-04-30";
    EXPECT_FALSE(qv::ledger::is_recurring_entry_due(s, "2025-06-01"));
    // With the end date gone, only is_active can explain the refusal.
    s.end_date.reset();
    s.is_active = false;
    EXPECT_FALSE(qv::ledger::is_recurring_entry_due(s, "2025-06-01"));
}

}  // namespace
