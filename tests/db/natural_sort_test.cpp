/*
 * Checks natural_sort_compare directly on pairs of strings, and then through the NATURALSORT
 * collation that a configured connection offers to SQL, so that both ways of sorting are held to
 * one order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "db/connection.hpp"

using qv::db::natural_sort_compare;

struct NatCase {
    const char* a;
    const char* b;
    int expected;
};

TEST(NaturalSort, ComparesLikeAPersonReadsNumbers) {
    // Equal numbers go by fewer leading zeros first, so 9 < 009 < 10. Letters compare in lower
    // case: _ (0x5F) comes before a (0x61), though it would come after A (0x41).
    const NatCase cases[] = {
        {"INV-9", "inv-9", 0},      {"INV-9", "INV-009", -1}, {"INV-009", "INV-10", -1}, {"INV-2", "INV-10", -1},
        {"A1", "AA", -1},           {"", "", 0},              {"", "a", -1},             {"a", "", 1},
        {"Item_1", "ItemA", -1},    {"abc", "abcd", -1},      {"x9", "x09", -1},         {"7", "07", -1},
        {"07", "007", -1},          {"a", "A", 0},            {"\xC3\x89", "\xC3\xA9", -1},  // É < é by code point
        {"\xFF", "\xEF\xBF\xBD", 0},                                               // invalid byte reads as U+FFFD
        {"file10b", "file10a", 1},  {"0", "", 1},             {"00", "0", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(natural_sort_compare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign exactly, so expected is -1, 0 or 1.
        EXPECT_EQ(natural_sort_compare(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(NaturalSort, CollationOrdersQueries) {
    auto conn = qv::db::open_configured_connection(":memory:");
    ASSERT_TRUE(conn) << conn.error().message;
    auto& c = **conn;
    ASSERT_TRUE(c.exec_batch("CREATE TABLE t(n TEXT); INSERT INTO t VALUES ('INV-10'),('INV-9'),('INV-009');"));
    auto rows = c.query_all("SELECT n FROM t ORDER BY n COLLATE NATURALSORT",
                            [](qv::db::Stmt& s) { return s.get_text(0); });
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, (std::vector<std::string>{"INV-9", "INV-009", "INV-10"}));
}
