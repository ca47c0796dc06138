// Document numbers split into their series and counted on.
#include <gtest/gtest.h>

#include <string>

#include "util/number_series.hpp"

namespace qv {
namespace {

TEST(NumberSeries, TheNextNumberKeepsTheStemAndTheWidth) {
    struct Case {
        const char* last;
        const char* next;  // "" when the number starts no series
    };
    const Case cases[] = {
        {"PO-2026-0009", "PO-2026-0010"}, {"PO-0009", "PO-0010"},   {"PO-9999", "PO-10000"},
        {"INV-99", "INV-100"},            {"2026-12-31-7", "2026-12-31-8"}, {"42", "43"},
        {"PO-ABC", ""},                   {"", ""},                  {"PO-0009a", ""},
        {"X1234567890123456789", ""},
    };
    for (const auto& c : cases) {
        const auto split = util::split_series_number(c.last);
        const std::string next = split ? util::series_number(split->stem, split->value + 1, split->width) : "";
        EXPECT_EQ(next, c.next) << c.last;
    }
}

}  // namespace
}  // namespace qv
