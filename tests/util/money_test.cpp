#include "util/amount_limit.hpp"
#include "util/money.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(Money, RoundsHalvesAwayFromZeroDespiteBinaryError) {
    struct Case {
        double in, out;
    } cases[] = {
        {1.005, 1.01}, {2.675, 2.68}, {-1.005, -1.01}, {-2.675, -2.68}, {0.125, 0.13},
        {1.004999, 1.0}, {10.0, 10.0}, {0.1 + 0.2, 0.3}, {1234567.885, 1234567.89}, {-0.004, 0.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(qv::round_cents(c.in), c.out) << c.in;
    EXPECT_FALSE(std::signbit(qv::round_cents(-0.001)));
}

TEST(Money, EqualWithinHalfACent) {
    EXPECT_TRUE(qv::money_equal(10.0, 10.004));
    EXPECT_TRUE(qv::money_equal(0.1 + 0.2, 0.3));
    EXPECT_FALSE(qv::money_equal(10.0, 10.006));
    EXPECT_FALSE(qv::money_equal(-1.0, 1.0));
}

TEST(Money, CentsAreExactIntegersWithinTheAmountLimit) {
    EXPECT_EQ(qv::to_cents(250.0) - qv::to_cents(249.99), 1);
    EXPECT_EQ(qv::to_cents(0.1) + qv::to_cents(0.2), qv::to_cents(0.3));
    EXPECT_EQ(qv::to_cents(-0.005), -1);
    EXPECT_EQ(qv::to_cents(9999999999999.99), 999999999999999);
    EXPECT_EQ(qv::to_cents(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(qv::to_cents(std::nan("")), 0);
    EXPECT_EQ(qv::format_cents(25000), "250.00");
    EXPECT_EQ(qv::format_cents(-7), "-0.07");
    EXPECT_EQ(qv::format_cents(std::numeric_limits<std::int64_t>::min()), "-92233720368547758.08");
    EXPECT_EQ(qv::from_cents(999999999999999), 9999999999999.99);
}

TEST(AmountLimit, FiniteAndBelowTenTrillion) {
    struct Case {
        double amount;
        bool ok;
    } cases[] = {
        {0.0, true}, {-9999999999999.99, true}, {9999999999999.99, true}, {9999999999999.994, true},
        {9999999999999.996, false}, {1e13, false}, {-1e13, false}, {1e300, false},
        {std::numeric_limits<double>::infinity(), false}, {std::nan(""), false},
    };
    for (const auto& c : cases) EXPECT_EQ(qv::amount_within_limit(c.amount), c.ok) << c.amount;
    auto r = qv::check_amount_limit(1e13, "Cost");
    ASSERT_FALSE(r);
    EXPECT_EQ(qv::format_app_error(r.error()),
              "Validation error: Cost must be an amount between -9,999,999,999,999.99 and 9,999,999,999,999.99.");
}

}  // namespace
