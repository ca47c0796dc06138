#include "repositories/rows/natural_number_key.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "db/connection.hpp"

namespace qv::repo {
namespace {

int sign(int v) { return (v > 0) - (v < 0); }

// Every pair of keyed numbers compares by its keys as the collation compares
// the numbers, over hand-picked neighbours of each rule and random numbers of
// the keyed shape; numbers of other shapes are said unkeyed.
TEST(NaturalNumberKey, KeysCompareAsTheCollation) {
    auto conn = db::Connection::open(":memory:", db::Connection::default_flags());
    ASSERT_TRUE(conn);
    ASSERT_TRUE((*conn)->exec_batch("CREATE TABLE n (v TEXT)"));
    std::vector<std::string> keyed = {
        "", "7", "07", "007", "0", "00", "10", "9", "INV-1", "inv-1", "INV-01", "INV-2", "INV-10", "INV-",
        "INV", "INV- 5", "INV-5", "INV-_5", "INV-A", "INV-a5", "inv-b", "Deposit", "deposit", "É-3", "é-3",
        "Ω12", "Z9", "z10", "[1", "^1", "`1", "INV-99999999999999999999999", "INV-100000000000000000000000",
        "INV-0000000000000000000000000001", "Ünïcode-42", "日本-5", "日本5"};
    std::mt19937 rng(20270101);
    const std::vector<std::string> letters = {"I", "n", "V", "-", " ", "_", ".", "a", "Z", "é", "Ω", "~", "/"};
    for (int k = 0; k < 300; ++k) {
        std::string v;
        for (int len = static_cast<int>(rng() % 4); len > 0; --len) v += letters[rng() % letters.size()];
        for (int len = static_cast<int>(rng() % 5); len > 0; --len) v += static_cast<char>('0' + rng() % (k % 3 ? 10 : 2));
        keyed.push_back(v);
    }
    const std::vector<std::string> unkeyed = {"2024-0007", "A1B2", "1-", "INV-5A", "5 ", "B-1-2"};
    for (const auto& v : keyed) ASSERT_TRUE((*conn)->execute("INSERT INTO n (v) VALUES (?1)", v));
    for (const auto& v : unkeyed) ASSERT_TRUE((*conn)->execute("INSERT INTO n (v) VALUES (?1)", v));
    struct Row {
        std::string v, key;
        bool keyed;
    };
    auto rows = (*conn)->query_all(
        "SELECT v, " + natural_number_key_sql("v") + ", " + natural_number_keyed_sql("v") + " FROM n",
        [](const db::Stmt& st) { return Row{st.get_text(0), st.get_text(1), st.get_int64(2) != 0}; });
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), keyed.size() + unkeyed.size());
    for (std::size_t i = 0; i < rows->size(); ++i) EXPECT_EQ((*rows)[i].keyed, i < keyed.size()) << (*rows)[i].v;
    for (std::size_t i = 0; i < keyed.size(); ++i)
        for (std::size_t j = 0; j < keyed.size(); ++j) {
            const Row& a = (*rows)[i];
            const Row& b = (*rows)[j];
            ASSERT_EQ(sign(a.key.compare(b.key)), sign(db::natural_sort_compare(a.v, b.v)))
                << "'" << a.v << "' vs '" << b.v << "'";
        }
}

// A list in the key's order reads the index on it, either way, and gives the
// collation's order with ties by id.
TEST(NaturalNumberKey, AnIndexOnTheKeyGivesTheListOrder) {
    auto conn = db::Connection::open(":memory:", db::Connection::default_flags());
    ASSERT_TRUE(conn);
    auto& c = **conn;
    ASSERT_TRUE(c.exec_batch("CREATE TABLE d (id INTEGER PRIMARY KEY, number TEXT NOT NULL)"));
    ASSERT_TRUE(c.exec_batch("CREATE INDEX d_key ON d(" + natural_number_key_sql("number") + ") WHERE " +
                             natural_number_keyed_sql("number")));
    for (const char* v : {"INV-10", "INV-9", "inv-9", "INV-09", "INV-1", "INV-100", "INV-2", "INV-9"})
        ASSERT_TRUE(c.execute("INSERT INTO d (number) VALUES (?1)", std::string(v)));
    for (const char* dir : {" ASC", " DESC"}) {
        const std::string where = " WHERE " + natural_number_keyed_sql("d.number");
        const std::string by_key = "SELECT id FROM d" + where + " ORDER BY " + natural_number_key_sql("d.number") +
                                   dir + ", id" + dir;
        const std::string plain = "SELECT id FROM d ORDER BY number COLLATE NATURALSORT" + std::string(dir) + ", id" + dir;
        auto ids = [&](const std::string& q) { return c.query_all(q, [](const db::Stmt& st) { return st.get_int64(0); }); };
        EXPECT_EQ(*ids(by_key), *ids(plain)) << dir;
        auto plan = c.query_all("EXPLAIN QUERY PLAN " + by_key, [](const db::Stmt& st) { return st.get_text(3); });
        ASSERT_TRUE(plan);
        std::string all;
        for (const auto& p : *plan) all += p + "\n";
        EXPECT_NE(all.find("d_key"), std::string::npos) << all;
        EXPECT_EQ(all.find("TEMP B-TREE"), std::string::npos) << all;
    }
}

}  // namespace
}  // namespace qv::repo
