#include "db/register_keys.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::db {
namespace {

// Amounts read from the books come back to the bit and are held as whole
// cent counts; any other amount keeps its place among them and comes back
// within a unit of its last place.
TEST(RegisterAmountKey, HoldsWholeCentsAsCountsAndKeepsTheOrder) {
    struct Case {
        double amount;
        bool whole;  // held as a whole cent count
    };
    const std::vector<Case> cases = {{0.0, true},      {0.01, true},          {19.99, true},     {5.03, true},
                                     {100.1, true},    {1250.0, true},        {-7.25, true},     {999999999.99, true},
                                     {0.1 + 0.2, false}, {1.005, false},      {19.994999, false}, {0.001, false}};
    std::vector<double> amounts, keys;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        const double key = register_amount_key(c.amount);
        EXPECT_EQ(key == static_cast<double>(static_cast<long long>(key)), c.whole);
        if (c.whole) EXPECT_EQ(register_amount_of_key(key), c.amount);
        else EXPECT_NEAR(register_amount_of_key(key), c.amount, 1e-15 * std::max(1.0, c.amount));
        amounts.push_back(c.amount);
        keys.push_back(key);
    }
    std::vector<std::size_t> by_amount(cases.size()), by_key(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) by_amount[i] = by_key[i] = i;
    std::stable_sort(by_amount.begin(), by_amount.end(), [&](auto a, auto b) { return amounts[a] < amounts[b]; });
    std::stable_sort(by_key.begin(), by_key.end(), [&](auto a, auto b) { return keys[a] < keys[b]; });
    EXPECT_EQ(by_amount, by_key);
}

}  // namespace
}  // namespace qv::db

// A kept day is a date's days since 1970-01-01: dates in order give days in
// order, each the date again, the days until 2059-09-18 in two bytes; a
// text naming no day (a 30th of February, a 13th month, a date not
// zero-padded) gives none, so no two texts share a day.
TEST(RegisterDayNumber, KeepsTheDatesOrderAndRefusesADayThatIsNone) {
    const std::vector<std::string> in_order = {"0000-01-01", "1969-12-31", "1970-01-01", "2000-02-29",
                                               "2024-02-29", "2024-03-01", "2059-09-18", "9999-12-31"};
    std::vector<std::int64_t> days;
    for (const auto& date : in_order) {
        const auto day = qv::db::register_day_number(date);
        ASSERT_TRUE(day) << date;
        EXPECT_EQ(qv::db::register_day_text(*day), date);
        days.push_back(*day);
    }
    EXPECT_TRUE(std::is_sorted(days.begin(), days.end()));
    EXPECT_EQ(std::adjacent_find(days.begin(), days.end()), days.end());
    EXPECT_EQ(days[1], -1);
    EXPECT_EQ(days[2], 0);
    EXPECT_EQ(days[6], 32767);  // the last of two bytes
    for (const char* none : {"2024-02-30", "2023-02-29", "2024-13-01", "2024-00-10", "2024-1-01", "2024-01-1 ",
                             "20240101", "", "2024/01/01"})
        EXPECT_FALSE(qv::db::register_day_number(none)) << none;
}
