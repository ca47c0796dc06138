// The shared percentage check: both ends pass, anything outside (NaN
// included) is refused naming the field.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "util/field_checks.hpp"

namespace qv {
namespace {

TEST(PercentRange, EndsPassAndOutsideIsRefusedWithTheLabel) {
    struct Case {
        double value;
        bool passes;
    };
    const Case cases[] = {
        {0.0, true},    {100.0, true},  {12.5, true},  {-0.0001, false},
        {100.5, false}, {-5.0, false},  {std::numeric_limits<double>::quiet_NaN(), false},
        {std::numeric_limits<double>::infinity(), false},
    };
    for (const auto& c : cases) {
        const auto r = require_percent_range(c.value, "Discount percent");
        EXPECT_EQ(r.has_value(), c.passes) << c.value;
        if (!r) {
            EXPECT_EQ(format_app_error(r.error()), "Validation error: Discount percent must be between 0 and 100");
        }
    }
}

}  // namespace
}  // namespace qv
