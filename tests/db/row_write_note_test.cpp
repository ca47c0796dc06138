// What a note of one thread's writes keeps: each row by its id up to the
// limit, past it only the tables, each once; another thread's writes and a
// second note on the same thread keep nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "db/connection.hpp"
#include "db/row_write_note.hpp"
#include "support/company_template.hpp"
#include "support/temp_dir.hpp"

using namespace qv;

namespace {

struct NotedBooks {
    test::TempDir dir;
    std::shared_ptr<db::Database> db;

    NotedBooks() {
        const auto file = dir / "books.db";
        test::copy_company_template(file);
        auto opened = db::open_company_database(file.string());
        EXPECT_TRUE(opened) << (opened ? "" : opened.error().message);
        if (opened) db = *opened;
        run("CREATE TABLE note_probe_with_a_long_name (id INTEGER PRIMARY KEY, v INTEGER);"
            "CREATE TABLE note_probe_other (id INTEGER PRIMARY KEY, v INTEGER);");
    }

    void run(const std::string& sql) {
        auto g = db::lock_connection(*db);
        ASSERT_TRUE(g->exec_batch(sql));
    }

    // Inserts rows first..last (ids as given) into `table`.
    void insert(const std::string& table, int first, int last) {
        run("WITH RECURSIVE n(i) AS (SELECT " + std::to_string(first) + " UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(last) + ") INSERT INTO " + table + " SELECT i, 0 FROM n;");
    }
};

TEST(RowWriteNote, KeepsRowsToTheLimitThenEachTableOnce) {
    NotedBooks b;
    ASSERT_TRUE(b.db);
    db::RowWriteNote note(*b.db);
    b.insert("note_probe_with_a_long_name", 1, 150);
    // Writing a kept row again keeps it once and takes no place of another.
    b.run("UPDATE note_probe_with_a_long_name SET v = 1 WHERE id <= 150;");
    EXPECT_EQ(note.rows().size(), 150u);
    EXPECT_TRUE(note.tables_past_rows().empty());

    b.insert("note_probe_with_a_long_name", 151, 400);
    EXPECT_EQ(note.rows().size(), db::RowWriteNote::kMaxRows);
    EXPECT_TRUE(note.rows().contains(std::pair<std::string, std::int64_t>{"note_probe_with_a_long_name", 200}));
    EXPECT_FALSE(note.rows().contains(std::pair<std::string, std::int64_t>{"note_probe_with_a_long_name", 201}));
    ASSERT_EQ(note.tables_past_rows().size(), 1u);
    EXPECT_EQ(*note.tables_past_rows().begin(), "note_probe_with_a_long_name");

    // Past the limit, a kept row written again names no table; a new table's
    // row names its table; a deletion counts as a write.
    b.run("UPDATE note_probe_with_a_long_name SET v = 2 WHERE id = 7;");
    b.insert("note_probe_other", 1, 1);
    b.run("DELETE FROM note_probe_other WHERE id = 1;");
    EXPECT_EQ(note.tables_past_rows().size(), 2u);
    EXPECT_TRUE(note.tables_past_rows().contains("note_probe_other"));
    EXPECT_EQ(note.rows().size(), db::RowWriteNote::kMaxRows);
}

TEST(RowWriteNote, OnlyTheNotingThreadsFirstNoteKeepsWrites) {
    NotedBooks b;
    ASSERT_TRUE(b.db);
    db::RowWriteNote note(*b.db);
    std::thread other([&b] { b.insert("note_probe_other", 1, 5); });
    other.join();
    EXPECT_TRUE(note.rows().empty()) << "another thread's writes are its own";

    db::RowWriteNote inner(*b.db);
    b.insert("note_probe_with_a_long_name", 1, 3);
    EXPECT_TRUE(inner.rows().empty()) << "a note inside another notes nothing";
    EXPECT_EQ(note.rows().size(), 3u);
}

}  // namespace
