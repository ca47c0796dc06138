#include "repositories/rows/number_order_merge.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "repositories/rows/natural_number_key.hpp"

namespace qv::rows {
namespace {

using NumberedRow = std::pair<std::int64_t, std::string>;  // id, number

// The keyed and unkeyed rows of a table read as a list by number reads them
// (each part in its own order), merged and cut, are the rows of the whole
// table sorted in the collation with ties by id, in both directions and for
// every window: before, inside and past the rows, and none.
TEST(NumberOrderMerge, TheTwoPartsMergedAreTheCollationsOrderCut) {
    auto opened = db::Connection::open(":memory:", db::Connection::default_flags());
    ASSERT_TRUE(opened);
    auto& c = **opened;
    ASSERT_TRUE(c.exec_batch("CREATE TABLE d (id INTEGER PRIMARY KEY, number TEXT NOT NULL)"));
    // Keyed numbers that tie or nearly, and others before ("1-2", "A1-1"),
    // between ("INV-7-2", "inv-07-2") and after ("Z9-1") them, some equal in
    // the collation ("A1-1" and "a1-1").
    for (const char* v : {"INV-7", "Z9-1", "inv-7", "INV-07", "A1-1", "INV-10", "INV-7-2", "a1-1", "INV-8",
                          "inv-07-2", "1-2", "INV-7", "INV-", "INV-9", "A1-1"})
        ASSERT_TRUE(c.execute("INSERT INTO d (number) VALUES (?1)", std::string(v)));
    const auto read = [&](const std::string& sql) {
        auto rows = c.query_all(sql, [](const db::Stmt& st) { return NumberedRow{st.get_int64(0), st.get_text(1)}; });
        EXPECT_TRUE(rows);
        return rows ? *rows : std::vector<NumberedRow>{};
    };
    const auto place = [](const NumberedRow& r) { return NumberPlace{r.second, r.first}; };
    for (const bool ascending : {true, false}) {
        const std::string dir = ascending ? " ASC" : " DESC";
        const auto keyed = read("SELECT id, number FROM d WHERE " + repo::natural_number_keyed_sql("number") +
                                " ORDER BY " + repo::natural_number_key_sql("number") + dir + ", id" + dir);
        const auto unkeyed = read("SELECT id, number FROM d WHERE NOT " + repo::natural_number_keyed_sql("number") +
                                  " ORDER BY number COLLATE NATURALSORT" + dir + ", id" + dir);
        ASSERT_EQ(keyed.size(), 8u);
        ASSERT_EQ(unkeyed.size(), 7u);
        const std::vector<std::optional<PageWindow>> windows = {
            std::nullopt, PageWindow{0, 1}, PageWindow{0, 4}, PageWindow{3, 5}, PageWindow{12, 10},
            PageWindow{15, 3}, PageWindow{40, 2}};
        for (const auto& window : windows) {
            std::string sql = "SELECT id, number FROM d ORDER BY number COLLATE NATURALSORT" + dir + ", id" + dir;
            if (window)
                sql += " LIMIT " + std::to_string(window->limit) + " OFFSET " + std::to_string(window->offset);
            const std::string what = std::string(ascending ? "ascending" : "descending") +
                                     (window ? " from " + std::to_string(window->offset) : " whole");
            EXPECT_EQ(merge_in_number_order(keyed, unkeyed, ascending, window, place), read(sql)) << what;
        }
    }
}

// The rows of another number shape are counted up to the most a list
// merges, none past it, and none when their index is missing.
TEST(NumberOrderMerge, UnkeyedNumbersAreCountedUpToTheMost) {
    auto opened = db::Connection::open(":memory:", db::Connection::default_flags());
    ASSERT_TRUE(opened);
    auto& c = **opened;
    ASSERT_TRUE(c.exec_batch("CREATE TABLE d (id INTEGER PRIMARY KEY, number TEXT NOT NULL); "
                             "CREATE INDEX d_odd ON d(id) WHERE NOT " +
                             repo::natural_number_keyed_sql("number") +
                             "; INSERT INTO d (number) VALUES ('INV-1'), ('INV-2'), ('3')"));
    EXPECT_EQ(count_unkeyed_numbers(c, "d", "number", "d_odd"), std::optional<std::int64_t>(0));
    for (const std::int64_t added : {std::int64_t{1}, kMostUnkeyedNumbers - 1, std::int64_t{1}}) {
        ASSERT_TRUE(c.execute("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < ?1) "
                              "INSERT INTO d (number) SELECT '2024-' || (SELECT COUNT(*) FROM d) || '-' || k FROM n",
                              added));
        auto n = c.query_row("SELECT COUNT(*) FROM d WHERE number GLOB '2024-*'",
                             [](const db::Stmt& st) { return st.get_int64(0); });
        ASSERT_TRUE(n);
        const auto counted = count_unkeyed_numbers(c, "d", "number", "d_odd");
        if (*n <= kMostUnkeyedNumbers) {
            EXPECT_EQ(counted, std::optional<std::int64_t>(*n)) << *n;
        } else {
            EXPECT_EQ(counted, std::nullopt) << *n;
        }
    }
    ASSERT_TRUE(c.exec_batch("DROP INDEX d_odd"));
    EXPECT_EQ(count_unkeyed_numbers(c, "d", "number", "d_odd"), std::nullopt);
}

}  // namespace
}  // namespace qv::rows
