#include "util/dates.hpp"

#include <gtest/gtest.h>

#include <cstdint>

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

}  // namespace
}  // namespace qv::dates
