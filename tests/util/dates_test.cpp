#include "util/dates.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace qv::dates {
namespace {

TEST(CivilDate, ParsesOnlyTheStrictForm) {
    EXPECT_EQ(parse_civil_date("2024-02-29"), (CivilDate{2024, 2, 29}));
    EXPECT_EQ(parse_civil_date("2000-02-29"), (CivilDate{2000, 2, 29}));
    EXPECT_EQ(parse_civil_date("0001-12-31"), (CivilDate{1, 12, 31}));
    for (const char* bad : {"2023-02-29", "1900-02-29", "2024-04-31", "2024-00-10", "2024-13-01", "2024-01-00",
                            "2024-1-01", "2024-01-1", "+024-01-01", "2024-01-01 ", "2024/01/01", "20240101", ""}) {
        EXPECT_FALSE(parse_civil_date(bad)) << bad;
    }
}

TEST(CivilDate, FormatsZeroPadded) {
    EXPECT_EQ(format_civil_date({987, 3, 4}), "0987-03-04");
    EXPECT_EQ(format_civil_date({2024, 12, 31}), "2024-12-31");
}

TEST(CivilDate, DisplayDateWritesTheScreensForm) {
    EXPECT_EQ(display_date("2026-11-29"), "Nov 29, 2026");
    EXPECT_EQ(display_date("2027-01-03"), "Jan 3, 2027");
    EXPECT_EQ(display_date("2024-12-31"), "Dec 31, 2024");
    EXPECT_EQ(display_date("not a date"), "not a date");
    EXPECT_EQ(display_date(""), "");
}

TEST(CivilDate, FileNameDateHasNoBlanksOrCommas) {
    EXPECT_EQ(file_name_date("2026-01-01"), "Jan-1-2026");
    EXPECT_EQ(file_name_date("2026-12-31"), "Dec-31-2026");
    EXPECT_EQ(file_name_date("2026-02-30"), "2026-02-30");  // no such day: as given
    EXPECT_EQ(file_name_date(""), "");
}

TEST(CivilDate, MonthEndAfter) {
    const CivilDate d{2024, 1, 15};
    EXPECT_EQ(month_end_after(d, 0), (CivilDate{2024, 1, 31}));
    EXPECT_EQ(month_end_after(d, 1), (CivilDate{2024, 2, 29}));
    EXPECT_EQ(month_end_after(d, -1), (CivilDate{2023, 12, 31}));
    EXPECT_EQ(month_end_after(d, 13), (CivilDate{2025, 2, 28}));
    EXPECT_EQ(month_end_after(d, -25), (CivilDate{2021, 12, 31}));
    EXPECT_EQ(month_end_after({9999, 11, 1}, 1), (CivilDate{9999, 12, 31}));
    EXPECT_FALSE(month_end_after({9999, 12, 1}, 1));
    EXPECT_FALSE(month_end_after({0, 1, 1}, -1));
    EXPECT_FALSE(month_end_after(d, INT64_MAX));
    EXPECT_FALSE(month_end_after(d, INT64_MIN));
}

std::string text(const std::optional<CivilDate>& d) { return d ? format_civil_date(*d) : "none"; }
CivilDate date(const char* s) { return *parse_civil_date(s); }

TEST(CivilDate, MonthLengths) {
    EXPECT_EQ(days_in_month(2024, 2), 29);
    EXPECT_EQ(days_in_month(2100, 2), 28);
    EXPECT_EQ(days_in_month(2000, 2), 29);
    EXPECT_EQ(days_in_month(2026, 4), 30);
    EXPECT_EQ(days_in_month(2026, 12), 31);
    EXPECT_EQ(days_in_month(2026, 13), 28);
    EXPECT_EQ(days_in_month(2026, 0), 28);
    EXPECT_EQ(days_in_month(2026, -1), 28);
    EXPECT_TRUE(is_month_end(date("2024-02-29")));
    EXPECT_FALSE(is_month_end(date("2024-02-28")));
}

TEST(CivilDate, DayArithmeticAcrossMonthsYearsAndLeapDays) {
    struct Case {
        const char* from;
        std::int64_t days;
        const char* out;
    } cases[] = {
        {"2026-01-31", 1, "2026-02-01"},   {"2024-02-28", 1, "2024-02-29"},   {"2026-02-28", 1, "2026-03-01"},
        {"2026-12-31", 1, "2027-01-01"},   {"2026-03-01", -1, "2026-02-28"},  {"1970-01-01", 0, "1970-01-01"},
        {"2026-01-01", 365, "2027-01-01"}, {"2024-01-01", 366, "2025-01-01"}, {"0000-01-01", -1, "none"},
        {"9999-12-31", 1, "none"},         {"2026-01-01", INT64_MAX, "none"}, {"2026-01-01", INT64_MIN, "none"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(add_days(date(c.from), c.days)), c.out) << c.from << " + " << c.days;
    EXPECT_EQ(days_since_epoch(date("1970-01-01")), 0);
    EXPECT_EQ(days_since_epoch(date("2000-03-01")), 11017);
    EXPECT_EQ(text(add_weeks(date("2026-01-01"), 40)), "2026-10-08");
    EXPECT_EQ(text(add_weeks(date("2026-01-01"), INT64_MAX)), "none");
}

TEST(CivilDate, MonthArithmeticCutsToTheTargetMonth) {
    struct Case {
        const char* from;
        std::int64_t months;
        const char* out;
    } cases[] = {
        {"2026-01-31", 1, "2026-02-28"},  {"2024-01-31", 1, "2024-02-29"},   {"2026-01-30", 1, "2026-02-28"},
        {"2026-02-28", 1, "2026-03-28"},  {"2026-11-30", 3, "2027-02-28"},   {"2026-01-15", -1, "2025-12-15"},
        {"2026-03-31", -1, "2026-02-28"}, {"2026-01-15", -13, "2024-12-15"}, {"2026-05-31", 12, "2027-05-31"},
        {"9999-12-01", 1, "none"},        {"0000-01-01", -1, "none"},        {"2026-01-01", INT64_MAX, "none"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(add_months(date(c.from), c.months)), c.out) << c.from << " + " << c.months;
    EXPECT_EQ(text(add_years(date("2024-02-29"), 1)), "2025-02-28");
    EXPECT_EQ(text(add_years(date("2024-02-29"), 4)), "2028-02-29");
    EXPECT_EQ(text(add_years(date("2026-01-01"), 8000)), "none");
    EXPECT_EQ(text(add_years(date("2026-01-01"), INT64_MIN)), "none");
}

TEST(CivilDate, DaysSinceEpochRoundTripsOverTheWholeRange) {
    const auto first = days_since_epoch(date("0000-01-01"));
    const auto last = days_since_epoch(date("9999-12-31"));
    EXPECT_EQ(text(date_from_days_since_epoch(first - 1)), "none");
    EXPECT_EQ(text(date_from_days_since_epoch(last + 1)), "none");
    std::optional<CivilDate> prev;
    for (std::int64_t d = first; d <= last; d += 997) {
        const auto c = date_from_days_since_epoch(d);
        ASSERT_TRUE(c);
        ASSERT_EQ(days_since_epoch(*c), d);
        ASSERT_EQ(parse_civil_date(format_civil_date(*c)), c);
        if (prev) {
            ASSERT_LT(*prev, *c);
        }
        prev = c;
    }
}

}  // namespace
}  // namespace qv::dates
