// The snapshot function against SQLite's json_object: the same text for every
// kind of stored value (reals of every shape, integers at their limits, texts
// needing escapes, bytes that are no UTF-8), blobs as "(file)", and the
// statement record_json builds reading a stored row.
#include "services/audit/snapshot_sql.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "db/connection.hpp"

namespace qv::ledger {
namespace {

std::unique_ptr<db::Connection> snapshot_connection() {
    auto c = db::Connection::open(":memory:", db::Connection::default_flags());
    EXPECT_TRUE(c);
    if (!c) return nullptr;
    EXPECT_TRUE(ensure_snapshot_function(**c));
    return std::move(*c);
}

std::string snapshot_text(db::Connection& c, const std::string& sql) {
    auto r = c.query_row(sql, [](db::Stmt& st) { return st.get_optional_text(0).value_or("<null>"); });
    EXPECT_TRUE(r) << sql;
    return r.value_or("<failed>");
}

// SQL values, each stored in a REAL, an INTEGER, a TEXT and an untyped column
// (so affinity turns some into other kinds), then read back.
const std::vector<std::string> kSnapshotValues{
    "NULL", "0", "-0.0", "0.0", "1", "-1", "100.0", "0.1", "0.1 + 0.2", "1.0 / 3", "-2.5e-7", "1e15", "1e16",
    "1e300", "-1e-300", "1e999", "-1e999", "123456789012345678", "9223372036854775807", "-9223372036854775808",
    "9223372036854775808", "12345.678901234567", "'plain'", "''", "'say \"hi\"'", "'back\\slash'",
    "'line' || char(10) || 'tab' || char(9) || 'cr' || char(13)", "char(8) || char(12) || char(1) || char(31)",
    "char(127) || char(233) || char(8364) || char(128512)", "CAST(x'ff41fe' AS TEXT)", "CAST(x'610062' AS TEXT)",
    "'12'", "' 7 '", "'3.0'", "'1e5'", "'{\"a\":1}'", "'/'",
    // Money amounts: whole cents up to the limit of an amount, and just past it.
    "52.5", "-52.25", "0.01", "-0.01", "0.05", "0.07", "3.3", "19.99", "1234.5", "-0.005", "0.015",
    "9999999999999.99", "-9999999999999.99", "10000000000000.0", "1e13 + 0.01", "99999999999.99"};

TEST(SnapshotJson, WritesEveryStoredValueAsJsonObjectDoes) {
    auto c = snapshot_connection();
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->exec_batch("CREATE TABLE v (id INTEGER PRIMARY KEY, r REAL, i INTEGER, t TEXT, u)"));
    for (const auto& value : kSnapshotValues)
        ASSERT_TRUE(c->exec_batch("INSERT INTO v (r, i, t, u) VALUES (" + value + ", " + value + ", " + value + ", " +
                                  value + ")"))
            << value;
    for (const char* col : {"r", "i", "t", "u"}) {
        SCOPED_TRACE(col);
        const std::string pick = std::string("'k', ") + col + ", 'id', id";
        auto rows = c->query_all("SELECT json_object(" + pick + "), qv_snapshot_json(" + pick + ") FROM v ORDER BY id",
                                 [](db::Stmt& st) { return std::pair{st.get_text(0), st.get_text(1)}; });
        ASSERT_TRUE(rows);
        ASSERT_EQ(rows->size(), kSnapshotValues.size());
        for (std::size_t i = 0; i < rows->size(); ++i)
            EXPECT_EQ((*rows)[i].second, (*rows)[i].first) << kSnapshotValues[i];
    }
}

// Every whole number of cents of a wide spread of sizes, signs and cents,
// each as json_object writes it.
TEST(SnapshotJson, WholeCentsAreWrittenAsJsonObjectWritesThem) {
    auto c = snapshot_connection();
    ASSERT_TRUE(c);
    auto differ = c->query_row(
        "WITH RECURSIVE k(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM k WHERE n < 30000), "
        "v(x) AS (SELECT n / 100.0 FROM k UNION ALL SELECT -n / 100.0 FROM k UNION ALL "
        "SELECT (n * 7919 * 104729 % 999999999999999) / 100.0 FROM k UNION ALL "
        "SELECT -(n * 15485863 % 99999999999999) / 100.0 - 0.07 FROM k) "
        "SELECT COUNT(*), SUM(json_object('k', x) IS NOT qv_snapshot_json('k', x)), "
        "MIN(CASE WHEN json_object('k', x) IS NOT qv_snapshot_json('k', x) THEN x END) FROM v",
        [](db::Stmt& st) { return std::tuple{st.get_int64(0), st.get_int64(1), st.get_optional_text(2)}; });
    ASSERT_TRUE(differ);
    EXPECT_EQ(std::get<0>(*differ), 4 * 30001);
    EXPECT_EQ(std::get<1>(*differ), 0) << "first differing: " << std::get<2>(*differ).value_or("");
}

TEST(SnapshotJson, ShapesOfTheCall) {
    auto c = snapshot_connection();
    ASSERT_TRUE(c);
    struct Case {
        const char* args;
        const char* want;
    };
    const Case cases[] = {
        {"", "{}"},
        {"'a', x'00ff'", "{\"a\":\"(file)\"}"},
        {"'a', zeroblob(0), 'b', 2", "{\"a\":\"(file)\",\"b\":2}"},
        {"'z', 1, 'a', 2", "{\"z\":1,\"a\":2}"},  // argument order, not sorted
        {"'a', 1, 'a', 2", "{\"a\":1,\"a\":2}"},  // as json_object keeps a repeated label
        {"'we\"ird', 'x'", "{\"we\\\"ird\":\"x\"}"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(snapshot_text(*c, std::string("SELECT qv_snapshot_json(") + k.args + ")"), k.want) << k.args;
    for (const char* bad : {"'a'", "1, 2", "NULL, 2", "'a', 1, 'b'"})
        EXPECT_FALSE(c->query_row(std::string("SELECT qv_snapshot_json(") + bad + ")",
                                  [](db::Stmt& st) { return st.get_optional_text(0); }))
            << bad;
}

TEST(SnapshotJson, RegisteringAgainKeepsTheFunction) {
    auto c = snapshot_connection();
    ASSERT_TRUE(c);
    EXPECT_TRUE(ensure_snapshot_function(*c));
    EXPECT_EQ(snapshot_text(*c, "SELECT qv_snapshot_json('a', 1)"), "{\"a\":1}");
}

// record_json over a stored row: masked columns as their marks, a blob as
// "(file)", the rest as json_object writes them; past the limit of arguments
// to one call, the chained parts give what the same chain of json_object gives.
TEST(SnapshotJson, RecordJsonOfAStoredRow) {
    auto c = snapshot_connection();
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->exec_batch(
        "CREATE TABLE p (id INTEGER PRIMARY KEY, name TEXT, ssn TEXT, bank_account_number TEXT, photo BLOB, "
        "rate REAL);"
        "INSERT INTO p VALUES (7, 'Ann \"A\"', '123-45-6789', NULL, x'89504e47', 12.5)"));
    EXPECT_EQ(snapshot_text(*c, "SELECT " +
                                    record_json("r", {"bank_account_number", "id", "name", "photo", "rate", "ssn"}) +
                                    " FROM p AS r"),
              "{\"bank_account_number\":\"\",\"id\":7,\"name\":\"Ann \\\"A\\\"\",\"photo\":\"(file)\","
              "\"rate\":12.5,\"ssn\":\"(on file)\"}");

    std::string create = "CREATE TABLE w (id INTEGER PRIMARY KEY";
    std::vector<std::string> columns{"id"};
    for (int i = 0; i < 120; ++i) {
        const std::string name = "c" + std::to_string(100 + i);
        create += ", " + name + " DEFAULT " +
                  (i % 3 == 0 ? std::string("NULL") : i % 3 == 1 ? std::to_string(i) : "'t" + std::to_string(i) + "'");
        columns.push_back(name);
    }
    ASSERT_TRUE(c->exec_batch(create + "); INSERT INTO w (id) VALUES (3)"));
    std::sort(columns.begin(), columns.end());
    const std::string chained = record_json("r", columns);
    ASSERT_NE(chained.find("qv_snapshot_json(qv_snapshot_json("), std::string::npos);
    // Every member in order, a null past the first call's part still there.
    std::string want = "{";
    for (int i = 0; i < 120; ++i)
        want += "\"c" + std::to_string(100 + i) + "\":" +
                (i % 3 == 0 ? std::string("null") : i % 3 == 1 ? std::to_string(i) : "\"t" + std::to_string(i) + "\"") +
                ",";
    want += "\"id\":3}";
    EXPECT_EQ(snapshot_text(*c, "SELECT " + chained + " FROM w AS r"), want);
}

// A continued call extends only an object text; the pieces it is given
// otherwise are refused, not written into a record's snapshot.
TEST(SnapshotJson, ContinuingAnObject) {
    auto c = snapshot_connection();
    ASSERT_TRUE(c);
    EXPECT_EQ(snapshot_text(*c, "SELECT qv_snapshot_json(qv_snapshot_json('a', NULL), 'b', NULL)"),
              "{\"a\":null,\"b\":null}");
    EXPECT_EQ(snapshot_text(*c, "SELECT qv_snapshot_json('{}', 'b', 2)"), "{\"b\":2}");
    for (const char* bad : {"SELECT qv_snapshot_json('x', 'b', 2)", "SELECT qv_snapshot_json(5, 'b', 2)",
                            "SELECT qv_snapshot_json('a')"})
        EXPECT_FALSE(c->query_row(bad, [](db::Stmt& st) { return st.get_text(0); })) << bad;
}

}  // namespace
}  // namespace qv::ledger
