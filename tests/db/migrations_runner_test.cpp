/*
 * Checks how a company database gets its schema, by running the steps on scratch files and
 * in-memory databases and then looking at the version, the schema objects and the raw bytes. The
 * first tests build a file at a chosen step, alter it, and let an ordinary open or a direct call
 * run the remaining steps or refuse. The later ones compare a database copied from a ready-made
 * schema with one the steps built, using the small query helpers in between. Connections sit in
 * inner blocks so that they are closed before the file is read as bytes or opened again.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <set>
#include <span>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "db/connection.hpp"
#include "db/migrations.hpp"
#include "support/schema_fixture.hpp"
#include "support/temp_dir.hpp"

using namespace qv;
using namespace qv::db;
using qv::test::company_file_at_step;
using qv::test::exec_ok;
using qv::test::file_bytes;
using qv::test::query_int;
using qv::test::schema_version;

namespace {

// Gives 1 or 0, as a table name is unique in a schema. The name is pasted between quotes as it
// stands, so pass plain table names.
std::int64_t table_exists(Connection& c, const std::string& name) {
    return query_int(c, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = '" + name + "'");
}

}  // namespace

TEST(Migrations, NewFileReceivesEveryStepAndReopensUnchanged) {
    qv::test::TempDir dir;
    const auto path = dir / "accounting.db";
    {
        auto db = open_company_database(path.string());
        ASSERT_TRUE(db) << db.error().message;
        auto g = lock_connection(**db);
        EXPECT_EQ(schema_version(g.conn()), known_step_count());
    }
    // The number of steps equals the last step's number, which is why the tests below can use the
    // count as a version.
    EXPECT_EQ(latest_schema_version(), known_step_count());

    // A file at the last step is opened without any write.
    const std::string before = file_bytes(path);
    {
        auto db = open_company_database(path.string());
        ASSERT_TRUE(db) << db.error().message;
    }
    // The connection is closed by now. SQLite folds a write-ahead log back into the main file on
    // the last close, so a change made during the open would show in these bytes.
    EXPECT_EQ(file_bytes(path), before);
}

TEST(Migrations, FileAheadOrNegativeIsRefusedAndLeftByteIdentical) {
    const int known = known_step_count();
    // The last value is the lowest a signed 32-bit version can hold. It is written as a
    // subtraction because 2147483648 does not fit an int, and the values in the list must share
    // one type.
    for (int version : {known + 1, known + 40, -1, -2147483647 - 1}) {
        qv::test::TempDir dir;
        const auto path = dir / "accounting.db";
        {
            auto c = company_file_at_step(path, known);
            ASSERT_TRUE(c);
            exec_ok(*c, "CREATE TABLE newer_program_table (x TEXT); PRAGMA user_version = " + std::to_string(version));
        }
        const std::string before = file_bytes(path);
        auto db = open_company_database(path.string());
        ASSERT_FALSE(db) << version;
        // Negative versions are refused with the same "ahead" wording as those past the last step,
        // so one expected text covers all four values.
        EXPECT_EQ(db.error().message, "migration failed: database is ahead of the known steps (version " +
                                          std::to_string(version) + ", this program knows " + std::to_string(known) +
                                          ")");
        EXPECT_EQ(file_bytes(path), before) << version;
    }
}

TEST(Migrations, FailingStepRollsBackTheWholeRun) {
    qv::test::TempDir dir;
    const auto path = dir / "accounting.db";
    {
        auto c = company_file_at_step(path, 40);
        ASSERT_TRUE(c);
        // Step 45 adds this column; a file that already has it makes step 45 fail
        // after steps 41 to 44 have run inside the same transaction.
        exec_ok(*c, "ALTER TABLE payroll_items ADD COLUMN ss_taxable_wages REAL NOT NULL DEFAULT 0");
    }
    auto db = open_company_database(path.string());
    ASSERT_FALSE(db);
    // The whole message is compared: the step's number, SQLite's own reason, then the statement
    // that failed.
    EXPECT_EQ(db.error().message,
              "migration failed: step 45 failed: duplicate column name: ss_taxable_wages (statement: ALTER TABLE "
              "payroll_items ADD COLUMN ss_taxable_wages REAL NOT NULL DEFAULT 0;)");

    // This open does not run the steps, so it shows the file as the failed run left it.
    auto c = open_configured_connection(path.string());
    ASSERT_TRUE(c);
    // The version is 40 and not 44 because user_version is part of the transaction: steps 41 to 44
    // lose their number together with their tables and columns.
    EXPECT_EQ(schema_version(**c), 40);
    EXPECT_EQ(table_exists(**c, "customer_credits"), 0);  // step 42
    EXPECT_EQ(query_int(**c, "SELECT COUNT(*) FROM pragma_table_info('saved_reports') WHERE name = 'on_dashboard'"),
              0);  // step 41
    EXPECT_TRUE((*c)->autocommit());
}

TEST(Migrations, FailingCodeStepRollsBackAndSaysWhichStep) {
    qv::test::TempDir dir;
    const auto path = dir / "accounting.db";
    {
        auto c = company_file_at_step(path, 44);
        ASSERT_TRUE(c);
        // The trigger blocks updates but not inserts or added columns. Step 45 can therefore alter
        // the table and fails later, when its code rewrites paycheck 7; the unusual id proves that
        // the message names the row.
        exec_ok(*c, R"sql(
INSERT INTO employees (id, first_name, last_name, pay_rate) VALUES (1, 'Ann', 'Lee', 50000);
INSERT INTO pay_runs (id, pay_run_number, pay_period_start, pay_period_end, pay_date, status)
VALUES (1, 'PR-1', '2025-01-01', '2025-01-14', '2025-01-17', 'processed');
INSERT INTO payroll_items (id, pay_run_id, employee_id, gross_pay) VALUES (7, 1, 1, 1000);
CREATE TRIGGER block_paycheck_updates BEFORE UPDATE ON payroll_items BEGIN SELECT RAISE(ABORT, 'locked'); END;
)sql");
    }
    auto db = open_company_database(path.string());
    ASSERT_FALSE(db);
    EXPECT_EQ(db.error().message, "migration failed: step 45 data update failed: could not update paycheck 7: locked");
    auto c = open_configured_connection(path.string());
    ASSERT_TRUE(c);
    EXPECT_EQ(schema_version(**c), 44);
    // The columns step 45 had added before its update failed must be gone too, or running the step
    // again would stop on a duplicate column.
    EXPECT_EQ(query_int(**c, "SELECT COUNT(*) FROM pragma_table_info('payroll_items') WHERE name LIKE '%taxable%'"), 0);
}

TEST(Migrations, DamagedFileIsReportedAsDamagedAndNotChanged) {
    qv::test::TempDir dir;
    const auto path = dir / "accounting.db";
    {
        auto c = company_file_at_step(path, 10);
        ASSERT_TRUE(c);
    }
    {
        // Overwrite table and index pages well inside the file; the header stays readable.
        std::fstream io(path, std::ios::in | std::ios::out | std::ios::binary);
        // Writing starts at byte 12288 and covers 16384 bytes, up to 28671: pages 4 to 7 where a
        // page is 4096 bytes. The stream is opened for both reading and writing because writing
        // alone would empty the file first.
        io.seekp(3 * 4096);
        const std::string junk(4 * 4096, '\x7f');
        io.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    const std::string before = file_bytes(path);
    auto db = open_company_database(path.string());
    ASSERT_FALSE(db);
    EXPECT_NE(db.error().message.find(kDamagedFileText), std::string::npos) << db.error().message;
    // SQLite's own wording has to survive beside the program's text, so the message carries both.
    EXPECT_NE(db.error().message.find("malformed"), std::string::npos) << db.error().message;
    EXPECT_EQ(file_bytes(path), before);
}

TEST(Migrations, UpToEntryStopsAtTheStepAndRefusesGoingBack) {
    qv::test::TempDir dir;
    auto c = company_file_at_step(dir / "accounting.db", 12);
    ASSERT_TRUE(c);
    EXPECT_EQ(schema_version(*c), 12);
    EXPECT_EQ(table_exists(*c, "receipts"), 0);  // step 13
    // Asking for the step the file is already at succeeds; a lower step, or one past the last
    // known, is an error. None of these calls spoils the connection, which then goes from 12 to
    // the end.
    EXPECT_TRUE(apply_migrations_up_to(*c, 12));  // nothing to do
    auto back = apply_migrations_up_to(*c, 11);
    ASSERT_FALSE(back);
    EXPECT_EQ(back.error(), "database is already at version 12, past step 11");
    EXPECT_FALSE(apply_migrations_up_to(*c, known_step_count() + 1));
    ASSERT_TRUE(apply_migrations(*c));
    EXPECT_EQ(schema_version(*c), known_step_count());
}

TEST(Migrations, RefusesToRunInsideAnOpenTransaction) {
    qv::test::TempDir dir;
    auto c = company_file_at_step(dir / "accounting.db", 5);
    ASSERT_TRUE(c);
    exec_ok(*c, "BEGIN");
    auto r = apply_migrations(*c);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "cannot upgrade the schema inside an open transaction");
    // SQLite rejects a ROLLBACK when no transaction is open, so the refused call must have left
    // the caller's own in place.
    exec_ok(*c, "ROLLBACK");
    EXPECT_EQ(schema_version(*c), 5);
}

namespace {

// What a database is made of: every schema object's kind, name and text.
std::vector<std::string> fresh_schema_objects(Connection& c) {
    // SQLite's automatic indexes have no SQL text, and joining a NULL would turn the whole line
    // into NULL, hence the COALESCE. Sorting makes lists comparable when the objects were created
    // in a different order.
    auto rows = c.query_all("SELECT type || ' ' || name || ' ' || tbl_name || ' ' || COALESCE(sql, '') "
                            "FROM sqlite_master ORDER BY type, name",
                            [](Stmt& st) { return st.get_text(0); });
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one. A failed query is recorded and an empty list goes back.
    EXPECT_TRUE(rows) << rows.error().message;
    return rows ? *rows : std::vector<std::string>{};
}

// How many rows each table holds, as "name count".
std::vector<std::string> fresh_schema_row_counts(Connection& c) {
    // Virtual tables are left out by the start of their SQL; ordinary tables that back them are
    // still counted.
    auto names = c.query_all("SELECT name FROM sqlite_master WHERE type = 'table' AND sql NOT LIKE 'CREATE VIRTUAL%' ORDER BY name",
                             [](Stmt& st) { return st.get_text(0); });
    EXPECT_TRUE(names);
    std::vector<std::string> out;
    for (const auto& name : names ? *names : std::vector<std::string>{}) {
        auto n = c.query_row("SELECT count(*) FROM \"" + name + "\"", [](Stmt& st) { return st.get_int64(0); });
        EXPECT_TRUE(n) << name;
        // A count that could not be read becomes -1, which no real count equals.
        out.push_back(name + " " + std::to_string(n ? *n : -1));
    }
    return out;
}

// Returns the first column of the first row as text, numbers included, so callers compare versions
// with std::to_string.
std::string fresh_schema_text(Connection& c, const std::string& sql) {
    auto v = c.query_row(sql, [](Stmt& st) { return st.get_text(0); });
    EXPECT_TRUE(v) << sql << ": " << v.error().message;
    return v ? *v : std::string();
}

}  // namespace

// New books written from the copy are the books the steps make: the same
// objects, the same seeded rows, the last step's version, a sound file that
// keeps its write-ahead log when opened again.
TEST(FreshSchema, NewBooksFromTheCopyAreTheBooksTheStepsMake) {
    test::TempDir dir;
    const std::string by_steps = (dir / "steps.db").string();
    const std::string by_copy = (dir / "copy.db").string();
    {
        auto stepped = open_company_database(by_steps);
        ASSERT_TRUE(stepped) << stepped.error().message;
        auto copied = open_new_or_company_database(by_copy);
        ASSERT_TRUE(copied) << copied.error().message;
        auto s = lock_connection(**stepped);
        auto c = lock_connection(**copied);
        EXPECT_EQ(fresh_schema_objects(c.conn()), fresh_schema_objects(s.conn()));
        EXPECT_EQ(fresh_schema_row_counts(c.conn()), fresh_schema_row_counts(s.conn()));
        // The version lives in the file header and not in sqlite_master, so equal objects would
        // not prove it.
        EXPECT_EQ(fresh_schema_text(c.conn(), "PRAGMA user_version"), std::to_string(known_step_count()));
    }
    auto again = open_configured_connection(by_copy);
    ASSERT_TRUE(again);
    EXPECT_EQ(fresh_schema_text(**again, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(fresh_schema_text(**again, "PRAGMA integrity_check"), "ok");
    auto dangling = (*again)->query_all("PRAGMA foreign_key_check", [](Stmt& st) { return st.get_text(0); });
    ASSERT_TRUE(dangling);
    EXPECT_TRUE(dangling->empty());
}

// Two files from one copy are each whole (the copy is read, not used up).
TEST(FreshSchema, EachNewFileGetsAWholeCopy) {
    test::TempDir dir;
    // A source used up by the first copy would still pass for one.db and fail for two.db.
    for (const char* name : {"one.db", "two.db"}) {
        auto conn = open_configured_connection((dir / name).string());
        ASSERT_TRUE(conn);
        auto copied = copy_fresh_schema(**conn);
        ASSERT_TRUE(copied) << name << ": " << copied.error().message;
        EXPECT_EQ(fresh_schema_text(**conn, "PRAGMA user_version"), std::to_string(known_step_count())) << name;
    }
}

// Books that already hold anything (a table, or only a version) are refused
// and left as they were.
TEST(FreshSchema, BooksHoldingAnythingAreRefusedUntouched) {
    // The objects are written as fresh_schema_objects prints them: kind, name, table, SQL. The
    // second case has no objects but version 3, so looking for tables alone would wrongly take it
    // as empty.
    struct Held {
        const char* what;
        const char* sql;
        std::vector<std::string> objects;
        const char* version;
    };
    const Held cases[] = {
        {"a table", "CREATE TABLE mine (x); INSERT INTO mine VALUES (7);", {"table mine mine CREATE TABLE mine (x)"}, "0"},
        {"a version only", "PRAGMA user_version = 3;", {}, "3"},
    };
    for (const Held& held : cases) {
        test::TempDir dir;
        auto conn = open_configured_connection((dir / "held.db").string());
        ASSERT_TRUE(conn) << held.what;
        ASSERT_TRUE((*conn)->exec_batch(held.sql)) << held.what;
        auto copied = copy_fresh_schema(**conn);
        ASSERT_FALSE(copied) << held.what;
        EXPECT_NE(copied.error().message.find("already holds books"), std::string::npos) << copied.error().message;
        EXPECT_EQ(fresh_schema_objects(**conn), held.objects) << held.what;
        EXPECT_EQ(fresh_schema_text(**conn, "PRAGMA user_version"), held.version) << held.what;
    }
}

// The tables read from the steps' text are the tables the steps make in an
// empty database, without SQLite's own.
TEST(FreshSchema, TablesAreThoseTheStepsMake) {
    auto conn = open_configured_connection(":memory:");
    ASSERT_TRUE(conn);
    ASSERT_TRUE(apply_migrations(**conn));
    auto names = (*conn)->query_all("SELECT name FROM sqlite_master WHERE type = 'table'",
                                    [](Stmt& st) { return st.get_text(0); });
    ASSERT_TRUE(names);
    // The comparator must match that of the set schema_step_tables returns, since sets with
    // different comparators cannot be compared.
    std::set<std::string, std::less<>> want;
    for (auto& n : *names)
        if (!n.starts_with("sqlite_")) want.insert(n);
    // Without this, two empty sets would count as a match.
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(schema_step_tables(), want);
}

// The starting schema's image opens as the same books; bytes that are no
// database, or books at another step, are refused.
TEST(FreshSchema, ImageOpensAsTheSameBooksAndOthersAreRefused) {
    const std::string image = fresh_schema_image();
    ASSERT_FALSE(image.empty());
    // The span only points into the string, so the string has to outlive its use.
    const auto bytes = [](const std::string& s) {
        return std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(s.data()), s.size());
    };
    auto opened = open_fresh_schema_image(bytes(image));
    ASSERT_TRUE(opened) << opened.error().message;
    auto made = open_configured_connection(":memory:");
    ASSERT_TRUE(made);
    ASSERT_TRUE(copy_fresh_schema(**made));
    EXPECT_EQ(fresh_schema_objects(**opened), fresh_schema_objects(**made));
    EXPECT_EQ(fresh_schema_row_counts(**opened), fresh_schema_row_counts(**made));

    auto older = open_configured_connection(":memory:");
    ASSERT_TRUE(older);
    ASSERT_TRUE(apply_migrations_up_to(**older, 10));
    sqlite3_int64 size = 0;
    // With flags 0 SQLite allocates the serialized bytes itself, and the caller frees them with
    // sqlite3_free. They are copied with their size because a database contains zero bytes.
    unsigned char* raw = sqlite3_serialize((*older)->raw(), "main", &size, 0);
    ASSERT_NE(raw, nullptr);
    const std::string older_image(reinterpret_cast<const char*>(raw), static_cast<std::size_t>(size));
    sqlite3_free(raw);
    struct Refused {
        const char* what;
        std::string image;
        const char* says;
    };
    // No bytes at all open as an empty database, whose version is 0, so that case is refused for
    // its step and not for its format. The x's lack SQLite's header, and the last image is a valid
    // database at the wrong step.
    const Refused cases[] = {
        {"no bytes", "", "step 0"},
        {"no database", std::string(8192, 'x'), "not a database"},
        {"books at step 10", older_image, "step 10"},
    };
    for (const Refused& r : cases) {
        auto refused = open_fresh_schema_image(bytes(r.image));
        ASSERT_FALSE(refused) << r.what;
        EXPECT_NE(refused.error().message.find(r.says), std::string::npos) << r.what << ": " << refused.error().message;
    }
}

// Seeded rows carry the time their copy is written, not the time the
// starting schema was made (for the image built in, the program's build);
// nothing else changes, the triggers held off.
TEST(FreshSchema, SeededRowsAreStampedWhenWritten) {
    auto conn = open_configured_connection(":memory:");
    ASSERT_TRUE(conn);
    ASSERT_TRUE(copy_fresh_schema(**conn));
    const auto counts = fresh_schema_row_counts(**conn);
    ASSERT_TRUE((*conn)->exec_batch("PRAGMA foreign_keys = OFF"));
    // With triggers off, none can refill updated_at while the rows are given an old date. They are
    // turned on again before the restamp, so the final check shows that the restamp leaves them
    // on.
    sqlite3_db_config((*conn)->raw(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    ASSERT_TRUE((*conn)->exec_batch("UPDATE accounts SET created_at = '2001-02-03 04:05:06', updated_at = NULL; "
                                    "UPDATE company_settings SET created_at = '2001-02-03 04:05:06'"));
    sqlite3_db_config((*conn)->raw(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, nullptr);
    ASSERT_TRUE(restamp_fresh_rows(**conn));
    // Stamped within a minute of now; a value left empty stays empty.
    EXPECT_EQ(fresh_schema_text(**conn, "SELECT count(*) FROM accounts WHERE abs(strftime('%s', created_at) - "
                                        "strftime('%s', 'now')) < 60 AND updated_at IS NULL"),
              fresh_schema_text(**conn, "SELECT count(*) FROM accounts"));
    EXPECT_EQ(fresh_schema_text(**conn, "SELECT abs(strftime('%s', created_at) - strftime('%s', 'now')) < 60 "
                                        "FROM company_settings"),
              "1");
    EXPECT_EQ(fresh_schema_row_counts(**conn), counts);
    int triggers_on = 0;
    // Passing -1 reads the setting without changing it.
    sqlite3_db_config((*conn)->raw(), SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &triggers_on);
    EXPECT_EQ(triggers_on, 1);
}
