// The Schedule B entry's fixed shape and the timer argument record.
#include <gtest/gtest.h>

#include <string>

#include "json/json.hpp"
#include "models/payroll/payroll_form_pieces.hpp"
#include "models/projects/project_records.hpp"

namespace {

using qv::models::ScheduleBEntry;

// The entry is written as text by schedule_b_entry, which gives the JSON word null when there is
// no entry.
TEST(PayrollFormPieces, ScheduleBIsNullOrThreeMonthsOfThirtyOneDays) {
    EXPECT_EQ(qv::models::schedule_b_entry(std::nullopt), "null");

    ScheduleBEntry entry;
    entry.year = 2026;
    entry.quarter = 2;
    entry.months = {{100.5, 0, 25}};  // payroll in the first month only
    // The totals are set by hand to match 100.5 + 0 + 25 = 125.5; the two months not given stay
    // zero.
    entry.month_totals = {125.5};
    entry.total = 125.5;
    const std::string text = qv::models::schedule_b_entry(entry);
    auto back = qv::json::parse(text);
    ASSERT_TRUE(back) << text;
    // Whole amounts are written with a decimal part, so 0 appears as 0.0.
    EXPECT_EQ(text.rfind("{\"year\":2026,\"quarter\":2,\"months\":[[100.5,0.0,25.0,0.0,", 0), 0u) << text;
    const auto* months = back->find("months");
    ASSERT_NE(months, nullptr);
    ASSERT_EQ(months->array_if()->size(), 3u);
    // Months keep 31 slots whatever the calendar says, though quarter 2 has months of 30 days.
    for (const auto& month : *months->array_if()) EXPECT_EQ(month.array_if()->size(), 31u);
    EXPECT_EQ(back->find("month_totals")->array_if()->size(), 3u);
    EXPECT_NE(text.find(",\"month_totals\":[125.5,0.0,0.0],\"total\":125.5}"), std::string::npos) << text;
}

// Unknown keys are skipped, but the timer id has no default.
TEST(PayrollFormPieces, TimerArgsNameOneTimer) {
    auto extra = qv::json::read_text<qv::models::TimerArgs>(R"({"timer_id":7,"note":"x"})");
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->timer_id, 7);
    auto empty = qv::json::read_text<qv::models::TimerArgs>("{}");
    ASSERT_FALSE(empty);
    EXPECT_NE(empty.error().message().find("missing field `timer_id`"), std::string::npos);
}

}  // namespace
