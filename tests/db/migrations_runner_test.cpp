#include <gtest/gtest.h>

#include <string>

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
    EXPECT_EQ(latest_schema_version(), known_step_count());

    // A file at the last step is opened without any write.
    const std::string before = file_bytes(path);
    {
        auto db = open_company_database(path.string());
        ASSERT_TRUE(db) << db.error().message;
    }
    EXPECT_EQ(file_bytes(path), before);
}

TEST(Migrations, FileAheadOrNegativeIsRefusedAndLeftByteIdentical) {
    const int known = known_step_count();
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
    EXPECT_EQ(db.error().message,
              "migration failed: step 45 failed: duplicate column name: ss_taxable_wages (statement: ALTER TABLE "
              "payroll_items ADD COLUMN ss_taxable_wages REAL NOT NULL DEFAULT 0;)");

    auto c = open_configured_connection(path.string());
    ASSERT_TRUE(c);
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
        io.seekp(3 * 4096);
        const std::string junk(4 * 4096, '\x7f');
        io.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    const std::string before = file_bytes(path);
    auto db = open_company_database(path.string());
    ASSERT_FALSE(db);
    EXPECT_NE(db.error().message.find(kDamagedFileText), std::string::npos) << db.error().message;
    EXPECT_NE(db.error().message.find("malformed"), std::string::npos) << db.error().message;
    EXPECT_EQ(file_bytes(path), before);
}

TEST(Migrations, UpToEntryStopsAtTheStepAndRefusesGoingBack) {
    qv::test::TempDir dir;
    auto c = company_file_at_step(dir / "accounting.db", 12);
    ASSERT_TRUE(c);
    EXPECT_EQ(schema_version(*c), 12);
    EXPECT_EQ(table_exists(*c, "receipts"), 0);  // step 13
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
    exec_ok(*c, "ROLLBACK");
    EXPECT_EQ(schema_version(*c), 5);
}
