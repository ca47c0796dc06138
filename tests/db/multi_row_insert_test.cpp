// Rows held and written many to a statement against the same rows inserted
// one by one: the same ids, values, trigger order and sqlite_sequence, and
// a write that cannot keep to that fails whole.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "db/connection.hpp"
#include "db/multi_row_insert.hpp"

using namespace qv::db;

namespace {

// held is filled through MultiRowInsert and plain by single inserts, so both need the same columns
// and constraints. The inserts leave out note, which tests its default too. The triggers log id
// and name in firing order; their prefixes are 5 and 6 characters long, hence the substr offsets 6
// and 7 below.
constexpr const char* kMultiRowTables =
    "CREATE TABLE log (id INTEGER PRIMARY KEY, what TEXT NOT NULL);"
    "CREATE TABLE held (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, qty REAL, ref INTEGER, "
    "note TEXT DEFAULT 'none');"
    "CREATE TABLE plain (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, qty REAL, ref INTEGER, "
    "note TEXT DEFAULT 'none');"
    "CREATE TRIGGER held_added AFTER INSERT ON held BEGIN "
    "INSERT INTO log (what) VALUES ('held ' || NEW.id || ' ' || NEW.name); END;"
    "CREATE TRIGGER plain_added AFTER INSERT ON plain BEGIN "
    "INSERT INTO log (what) VALUES ('plain ' || NEW.id || ' ' || NEW.name); END;";

// Row i has the same values on every call, so it can be made again for plain after its first copy
// was moved into held. Row 0 has NULL for qty and ref, row 1 has 0.25 and 1000003. The quotes in
// every seventh name would break SQL that pasted text in unescaped.
std::vector<MultiRowInsert::Value> multi_row_case_values(int i) {
    using V = MultiRowInsert::Value;
    return {V(std::string("row ") + std::to_string(i) + (i % 7 == 0 ? " 'quoted', ü" : "")),
            i % 5 == 0 ? V(nullptr) : V(i * 0.25), i % 3 == 0 ? V(nullptr) : V(std::int64_t{i} * 1000003)};
}

// Joins the columns of a row with | so that whole results compare as string vectors. A failed
// query gives one row, "query failed", which matches none of the literal results expected here.
std::vector<std::string> multi_row_dump(Connection& c, const char* sql) {
    auto rows = c.query_all(sql, [](Stmt& st) {
        std::string out;
        for (int k = 0; k < st.column_count(); ++k) out += (k ? "|" : "") + st.get_text(k);
        return out;
    });
    return rows ? *rows : std::vector<std::string>{"query failed"};
}

}  // namespace

// A case gives both tables the same start, writes its rows to held, repeats them on plain one by
// one, and compares rows, counters and logs. The ids handed out by add and take must be the ones
// SQLite then gives plain. The case whose flush must fail stops before the comparison.
TEST(MultiRowInsert, HeldRowsLandAsOneInsertPerRowWouldLeaveThem) {
    struct Case {
        const char* what;
        const char* setup;  // run on both tables' start ("T" is the table)
        int rows;
        int variable_limit;  // 0: the library's own
        int flush_every = 0;  // rows held between flushes (0: one flush at the end)
    };
    // New ids follow the sequence, not the highest row: after a, b, c and the delete only id 1 is
    // left, yet the next is 4; after a hand-given 50 it is 51. A case with flush_every needs a
    // setup row, because the count of held rows below does not allow for a first row written at
    // once before an early flush.
    const std::vector<Case> cases = {
        {"one row in an empty table", "", 1, 0},
        {"a full statement and a remainder of every size", "", 256 + 127, 0},
        {"after rows, many statements", "INSERT INTO T (name) VALUES ('a'), ('b')", 1000, 0},
        {"sequence above the highest id (rows removed)",
         "INSERT INTO T (name) VALUES ('a'), ('b'), ('c'); DELETE FROM T WHERE id > 1", 40, 0},
        {"an id given by hand above the sequence", "INSERT INTO T (id, name) VALUES (50, 'x')", 9, 0},
        {"a low limit of bound values: two rows a statement", "", 11, 10},
        {"a limit too low for one row", "INSERT INTO T (name) VALUES ('a')", 3, 2},
        {"flushed again and again, blocks and remainders each time", "INSERT INTO T (name) VALUES ('a')", 1400, 0,
         600},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        auto conn = open_configured_connection(":memory:");
        ASSERT_TRUE(conn) << conn.error().message;
        Connection& c = **conn;
        ASSERT_TRUE(c.exec_batch(kMultiRowTables));
        for (const char* t : {"held", "plain"}) {
            std::string setup = k.setup;
            // Only a T at the start or after a space is the table name, so those inside INSERT,
            // INTO and DELETE stay. No other word in a setup may begin with a capital T.
            for (auto at = setup.find('T'); at != std::string::npos; at = setup.find('T', at + 1))
                if (at == 0 || setup[at - 1] == ' ') setup.replace(at, 1, t);
            if (!setup.empty()) {
                ASSERT_TRUE(c.exec_batch(setup)) << setup;
            }
        }
        // Three columns mean three bound values a row, so a limit of 2 cannot take even one. That
        // case has a setup row, as otherwise the first add would write at once and fail there
        // instead of in the flush.
        if (k.variable_limit) sqlite3_limit(c.raw(), SQLITE_LIMIT_VARIABLE_NUMBER, k.variable_limit);
        ASSERT_TRUE(c.exec_batch("DELETE FROM log; BEGIN"));
        // A table's first row ever goes in at once (it makes the sequence row).
        const int at_once = multi_row_dump(c, "SELECT COUNT(*) FROM sqlite_sequence")[0] == "0" ? 1 : 0;
        MultiRowInsert held("held", {"name", "qty", "ref"});
        std::vector<std::int64_t> given;
        for (int i = 0; i < k.rows; ++i) {
            // Every other row's values are moved in (take), the rest copied (add).
            auto values = multi_row_case_values(i);
            // take may leave the values moved from, so they are made anew on each pass and not
            // read after this.
            auto id = i % 2 ? held.take(c, values) : held.add(c, values);
            ASSERT_TRUE(id) << id.error().message;
            given.push_back(*id);
            if (k.flush_every && (i + 1) % k.flush_every == 0) {
                auto early = held.flush(c);
                ASSERT_TRUE(early) << early.error().message;
            }
        }
        // Integer division drops the unfinished block: 1400 / 600 * 600 = 1200, which leaves 1400
        // - 0 - 1200 = 200 rows for the last flush.
        const std::size_t flushed_early = k.flush_every ? k.rows / k.flush_every * k.flush_every : 0;
        ASSERT_EQ(held.size(), static_cast<std::size_t>(k.rows - at_once) - flushed_early);
        // Nothing else is in the table before the flush.
        if (!k.flush_every) {
            // The trigger logs one line per written row, so this count shows that the other rows
            // were really held back.
            EXPECT_EQ(multi_row_dump(c, "SELECT COUNT(*) FROM log"), std::vector<std::string>{std::to_string(at_once)});
        }
        auto flushed = held.flush(c);
        if (k.variable_limit == 2) {
            // Not even one row fits a statement: SQLite's error, nothing kept held.
            EXPECT_FALSE(flushed);
            EXPECT_TRUE(held.empty());
            ASSERT_TRUE(c.exec_batch("ROLLBACK"));
            continue;
        }
        ASSERT_TRUE(flushed) << flushed.error().message;
        EXPECT_TRUE(held.empty());
        ASSERT_TRUE(c.exec_batch("DELETE FROM log WHERE what LIKE 'plain%'"));
        for (int i = 0; i < k.rows; ++i) {
            const auto v = multi_row_case_values(i);
            auto r = c.execute("INSERT INTO plain (name, qty, ref) VALUES (?1, ?2, ?3)", std::get<std::string>(v[0]),
                               v[1].index() == 0 ? std::optional<double>{} : std::get<double>(v[1]),
                               v[2].index() == 0 ? std::optional<std::int64_t>{} : std::get<std::int64_t>(v[2]));
            ASSERT_TRUE(r) << r.error().message;
            // SQLite restores last_insert_rowid when a trigger ends, so this is the id in plain
            // and not that of the log row.
            EXPECT_EQ(c.last_insert_rowid(), given[static_cast<std::size_t>(i)]);
        }
        ASSERT_TRUE(c.exec_batch("COMMIT"));
        // quote keeps NULL, numbers and text apart, so a value written with the wrong type shows
        // up.
        EXPECT_EQ(multi_row_dump(c, "SELECT id, quote(name), quote(qty), quote(ref), quote(note) FROM held ORDER BY id"),
                  multi_row_dump(c, "SELECT id, quote(name), quote(qty), quote(ref), quote(note) FROM plain ORDER BY id"));
        EXPECT_EQ(multi_row_dump(c, "SELECT seq FROM sqlite_sequence WHERE name = 'held'"),
                  multi_row_dump(c, "SELECT seq FROM sqlite_sequence WHERE name = 'plain'"));
        // The sequence rows in the order the tables first took a row.
        EXPECT_EQ(multi_row_dump(c, "SELECT name FROM sqlite_sequence ORDER BY rowid"),
                  (std::vector<std::string>{"held", "plain"}));
        // The triggers ran once a row, in id order, and saw each row whole.
        EXPECT_EQ(multi_row_dump(c, "SELECT substr(what, 6) FROM log WHERE what LIKE 'held%' ORDER BY id"),
                  multi_row_dump(c, "SELECT substr(what, 7) FROM log WHERE what LIKE 'plain%' ORDER BY id"));
    }
}

TEST(MultiRowInsert, AWriteThatWouldNotKeepTheHeldIdsFailsAndLeavesNothingHeld) {
    struct Case {
        const char* what;
        const char* between;  // run between the adds and the flush
        bool flushes;
    };
    // The automatic insert moves the sequence to 3 and the hand-given id moves it to 1000, so 3 is
    // no longer the next id. Deleting row 2 leaves the sequence at 2, and the promised ids 3, 4
    // and 5 still hold.
    const std::vector<Case> cases = {
        {"nothing in between", "", true},
        {"another insert took the first held id", "INSERT INTO held (name) VALUES ('other')", false},
        {"a row given a later id by hand", "INSERT INTO held (id, name) VALUES (1000, 'other')", false},
        {"a row removed and the sequence kept", "DELETE FROM held WHERE id = 2", true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        auto conn = open_configured_connection(":memory:");
        ASSERT_TRUE(conn) << conn.error().message;
        Connection& c = **conn;
        ASSERT_TRUE(c.exec_batch(kMultiRowTables));
        ASSERT_TRUE(c.exec_batch("INSERT INTO held (name) VALUES ('a'), ('b'); BEGIN"));
        MultiRowInsert held("held", {"name", "qty", "ref"});
        for (int i = 0; i < 3; ++i) {
            const auto values = multi_row_case_values(i);
            ASSERT_TRUE(held.add(c, values));
        }
        EXPECT_EQ(held.ids().front(), 3);
        if (*k.between) {
            ASSERT_TRUE(c.exec_batch(k.between));
        }
        // Taken after the change in between, so a refused flush is compared with the table it
        // found.
        const auto before = multi_row_dump(c, "SELECT id, name FROM held ORDER BY id");
        auto flushed = held.flush(c);
        EXPECT_EQ(flushed.has_value(), k.flushes);
        // The rows are dropped after a failure as well, so a second flush cannot write them late.
        EXPECT_TRUE(held.empty());
        if (k.flushes) {
            EXPECT_EQ(multi_row_dump(c, "SELECT COUNT(*) FROM held WHERE id BETWEEN 3 AND 5"),
                      std::vector<std::string>{"3"});
        } else {
            EXPECT_NE(flushed.error().message.find("held"), std::string::npos) << flushed.error().message;
            EXPECT_EQ(multi_row_dump(c, "SELECT id, name FROM held ORDER BY id"), before);
        }
        ASSERT_TRUE(c.exec_batch("ROLLBACK"));
    }
}

TEST(MultiRowInsert, ARowTheTableRefusesFailsTheFlushWithSqlitesErrorAndAWrongCountIsRefusedAtOnce) {
    auto conn = open_configured_connection(":memory:");
    ASSERT_TRUE(conn) << conn.error().message;
    Connection& c = **conn;
    ASSERT_TRUE(c.exec_batch(kMultiRowTables));
    ASSERT_TRUE(c.exec_batch("BEGIN"));
    MultiRowInsert held("held", {"name", "qty", "ref"});
    using V = MultiRowInsert::Value;
    const std::vector<V> short_row = {V(std::string("x"))};
    EXPECT_FALSE(held.add(c, short_row));
    EXPECT_TRUE(held.empty());
    for (int i = 0; i < 300; ++i) {
        std::vector<V> values = multi_row_case_values(i);
        // add takes the NULL, because SQLite checks the constraint only when the row is written;
        // the error appears at the flush.
        if (i == 290) values[0] = nullptr;  // name is NOT NULL
        ASSERT_TRUE(held.add(c, values));
    }
    auto flushed = held.flush(c);
    ASSERT_FALSE(flushed);
    EXPECT_TRUE(flushed.error().reported_by_sqlite);
    EXPECT_NE(flushed.error().message.find("NOT NULL"), std::string::npos) << flushed.error().message;
    EXPECT_TRUE(held.empty());
    ASSERT_TRUE(c.exec_batch("ROLLBACK"));
    // The rollback also removes row 0, which went in at once as the first row of the table.
    EXPECT_EQ(multi_row_dump(c, "SELECT COUNT(*) FROM held"), std::vector<std::string>{"0"});
}

TEST(MultiRowInsert, AHeldValueChangedInPlaceIsWhatTheFlushWrites) {
    auto conn = open_configured_connection(":memory:");
    ASSERT_TRUE(conn) << conn.error().message;
    Connection& c = **conn;
    ASSERT_TRUE(c.exec_batch(kMultiRowTables));
    ASSERT_TRUE(c.exec_batch("INSERT INTO held (name) VALUES ('a'); BEGIN"));
    MultiRowInsert held("held", {"name", "qty", "ref"});
    for (int i = 1; i <= 3; ++i) {
        const auto values = multi_row_case_values(i);
        ASSERT_TRUE(held.add(c, values));
    }
    EXPECT_EQ(held.find(1, "qty"), nullptr);   // written already, not held
    EXPECT_EQ(held.find(5, "qty"), nullptr);   // past the held ids
    EXPECT_EQ(held.find(3, "note"), nullptr);  // not a column given
    // find points at the held value itself, so writing through it changes what the flush stores.
    // Id 1 is the setup row, so id 3 is row 2, with ref 2 * 1000003 = 2000006.
    auto* ref = held.find(3, "ref");
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(std::get<std::int64_t>(*ref), 2000006);
    *ref = std::int64_t{7};
    ASSERT_TRUE(held.flush(c));
    ASSERT_TRUE(c.exec_batch("COMMIT"));
    EXPECT_EQ(multi_row_dump(c, "SELECT id, quote(ref) FROM held ORDER BY id"),
              (std::vector<std::string>{"1|NULL", "2|1000003", "3|7", "4|NULL"}));
}
