/*
 * Checks how worked hours are divided into regular, overtime and double time under each overtime
 * rule. The first test passes dated hours straight to split_overtime; the second stores time
 * entries and lets get_tracked_hours gather them for a pay run's period. Weeks run from Sunday to
 * Saturday, so the start date of a case matters as much as its hours. An unknown rule splits
 * nothing, while an employee whose rule is blank is treated as weekly_40.
 */
#include <gtest/gtest.h>

#include "services/payroll/overtime_service.hpp"
#include "services/payroll/pay_run_company.hpp"

namespace {

using qv::payroll::DatedHours;
using qv::payroll::split_overtime;

// Hours on consecutive days from `first` ("YYYY-MM-DD").
std::vector<DatedHours> days_from(const char* first, std::vector<double> hours) {
    // The result is dereferenced unchecked, so the text has to be a real date.
    auto d = *qv::dates::parse_civil_date(first);
    std::vector<DatedHours> out;
    for (double h : hours) {
        out.push_back({d, h});
        // The day moves on after each value, negative ones included, so {-2, 10} fills two days.
        d = *qv::dates::add_days(d, 1);
    }
    return out;
}

// Hours paid as overtime for a long day don't count again towards the weekly 40: under daily_8, 10
// + 8 + 8 + 8 + 8 gives 40 regular and 2 overtime.
TEST(OvertimeSplit, RulesByCase) {
    // 2026-03-01 is a Sunday, 2026-03-02 a Monday.
    const struct {
        // Matched exactly: "Daily_8" and "daily_8 " are unknown rules and leave all 10 hours
        // regular.
        const char* rule;
        // Entries of one day are added up before the daily limit applies, so 5 + 5 under daily_8
        // gives 8 and 2. Negative hours take nothing off another day.
        std::vector<DatedHours> entries;
        // California with seven 9-hour days from Sunday: five days give 40 regular and 5 overtime,
        // the sixth is 9 overtime because the 40 are used up, and the seventh is 8 overtime and 1
        // double time. That makes 40, 22 and 1.
        double regular, overtime, double_time;
    } cases[] = {
        {"weekly_40", days_from("2026-03-02", {9, 9, 9, 9, 9}), 40, 5, 0},
        {"daily_8", days_from("2026-03-02", {10, 8, 8, 8, 8}), 40, 2, 0},
        {"daily_8_12", days_from("2026-03-02", {14}), 8, 4, 2},
        {"daily_8_12", days_from("2026-03-02", {13}), 8, 4, 1},
        {"daily_8", days_from("2026-03-02", {14}), 8, 6, 0},
        {"daily_8", days_from("2026-03-02", {10, 10, 10, 10, 10}), 40, 10, 0},
        {"weekly_40", days_from("2026-03-02", {8, 8, 8, 8, 8, 8}), 40, 8, 0},
        {"california", days_from("2026-03-01", {6, 6, 6, 6, 6, 6, 6}), 36, 6, 0},
        {"california", days_from("2026-03-01", {6, 6, 6, 6, 6, 6, 10}), 36, 8, 2},
        {"california", days_from("2026-03-01", {9, 9, 9, 9, 9, 9, 9}), 40, 22, 1},
        {"california", days_from("2026-03-02", {13, 6, 6, 6, 6, 6}), 38, 4, 1},
        {"none", days_from("2026-03-02", {10, 10, 10, 10, 10}), 50, 0, 0},
        {"weekly_40", {{*qv::dates::parse_civil_date("2026-03-07"), 30}, {*qv::dates::parse_civil_date("2026-03-08"), 30}},
         60, 0, 0},
        {"daily_8", {{*qv::dates::parse_civil_date("2026-03-02"), 5}, {*qv::dates::parse_civil_date("2026-03-02"), 5}},
         8, 2, 0},
        {"Daily_8", days_from("2026-03-02", {10}), 10, 0, 0},
        {"daily_8 ", days_from("2026-03-02", {10}), 10, 0, 0},
        {"daily_8", days_from("2026-03-02", {-2, 10}), 8, 2, 0},
        {"weekly_40", days_from("2026-03-05", {9, 9, 9, 9, 9}), 45, 0, 0},
    };
    for (const auto& c : cases) {
        const auto s = split_overtime(c.rule, c.entries);
        EXPECT_DOUBLE_EQ(s.regular, c.regular) << c.rule;
        EXPECT_DOUBLE_EQ(s.overtime, c.overtime) << c.rule;
        EXPECT_DOUBLE_EQ(s.double_time, c.double_time) << c.rule;
    }
}

class TrackedHoursOfARun : public qv::test::PayRunCompanyTest {
protected:
    // The date is stored as the text given, which lets a test enter one that doesn't parse.
    void track(std::int64_t employee, const std::string& date, int minutes) {
        company.exec("INSERT INTO time_entries (employee_id, entry_date, duration_minutes) VALUES (" +
                     std::to_string(employee) + ", '" + date + "', " + std::to_string(minutes) + ")");
    }
};

TEST_F(TrackedHoursOfARun, EachEmployeeWithTimeInThePeriod) {
    const auto ada = hire("Ada", "Lovelace");
    const auto bob = hire("Bob", "Babbage");
    const auto cy = hire("Cy", "Clock");
    // A rule of blanks has to fall back to weekly_40, as checked below.
    company.exec("UPDATE employees SET overtime_rule = '  ' WHERE id = " + std::to_string(ada));
    company.exec("UPDATE employees SET overtime_rule = 'daily_8' WHERE id = " + std::to_string(bob));
    auto a = run_args("2026-03-09");
    a.pay_period_start = "2026-03-01";
    a.pay_period_end = "2026-03-07";
    const auto run = create_run(a);
    // 540 minutes are 9 hours, so five days make 45 hours and 5 of overtime.
    for (const char* d : {"2026-03-02", "2026-03-03", "2026-03-04", "2026-03-05", "2026-03-06"}) track(ada, d, 540);
    track(ada, "2026-02-28", 600);  // before the period
    track(bob, "2026-03-02", 300);
    track(bob, "2026-03-02", 300);
    // A correction of minus two hours. It lowers the total from 10 to 8 and counts as a day, but
    // the split leaves it out and stays at 8 regular and 2 overtime.
    track(bob, "2026-03-03", -120);
    track(bob, "2026-3-4", 600);  // sorts inside the period as text, does not parse
    auto rows = qv::payroll::get_tracked_hours(db(), run);
    ASSERT_TRUE(rows.has_value()) << error_text(rows);
    ASSERT_EQ(rows->size(), 2u);
    std::map<std::int64_t, qv::models::TrackedHours> by_id;
    for (const auto& r : *rows) by_id[r.employee_id] = r;
    // Cy has no time entries and gets no row. count() is used because operator[] would insert an
    // empty row for a missing id.
    EXPECT_FALSE(by_id.count(cy));
    EXPECT_EQ(by_id[ada].rule, "weekly_40");
    EXPECT_EQ(by_id[ada].days_worked, 5u);
    EXPECT_DOUBLE_EQ(by_id[ada].split.overtime, 5);
    EXPECT_EQ(by_id[bob].rule, "daily_8");
    EXPECT_EQ(by_id[bob].days_worked, 2u);
    EXPECT_DOUBLE_EQ(by_id[bob].total_hours, 8);
    EXPECT_DOUBLE_EQ(by_id[bob].split.regular, 8);
    EXPECT_DOUBLE_EQ(by_id[bob].split.overtime, 2);
    EXPECT_EQ(error_text(qv::payroll::get_tracked_hours(db(), 777)), "Not found: Pay run 777 not found");
}

}  // namespace
