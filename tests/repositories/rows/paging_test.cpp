/*
 * Runs page and per-page pairs through pagination_clause and compares the exact SQL text, from no
 * paging at all to an offset too large for 64 bits.
 */
#include "repositories/rows/paging.hpp"

#include <gtest/gtest.h>

namespace qv::rows {
namespace {

TEST(Paging, OneRuleForEveryList) {
    using O = std::optional<std::int64_t>;
    // The offset is (page - 1) * limit: page 3 of 20 skips 40 rows, and page 3 alone takes 50 a
    // page and skips 100.
    struct Case {
        O page, per_page;
        const char* expected;
    } const cases[] = {
        {std::nullopt, std::nullopt, ""},
        {std::nullopt, 0, " LIMIT 1 OFFSET 0"},
        {std::nullopt, -7, " LIMIT 1 OFFSET 0"},
        {3, std::nullopt, " LIMIT 50 OFFSET 100"},
        {3, 20, " LIMIT 20 OFFSET 40"},
        {1, 20, " LIMIT 20 OFFSET 0"},
        {0, 20, " LIMIT 20 OFFSET 0"},
        {-5, 20, " LIMIT 20 OFFSET 0"},
        {2147483647, 2147483647, " LIMIT 2147483647 OFFSET 4611686011984936962"},
        {INT64_MAX, 1000, " LIMIT 1000 OFFSET 9223372036854775807"},  // clamped, never negative
    };
    for (const Case& c : cases)
        EXPECT_EQ(pagination_clause(c.page, c.per_page), c.expected) << c.page.value_or(-1) << "/" << c.per_page.value_or(-1);
}

}  // namespace
}  // namespace qv::rows
