#include "util/money.hpp"

#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace
