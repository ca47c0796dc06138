/*
 * Sends candidate files through the restore_database_backup command and checks both the reply and
 * what is left on disk. A refused file must give its exact message and stay unchanged, and an
 * accepted one must appear byte for byte as the staged copy beside the company's database.
 * Candidates are built in a temporary folder of their own, so a listing of the company's folder
 * shows only what the commands put there.
 */
#include "services/company_files/restore_staging.hpp"
#include "services/company_files/backups_made.hpp"

#include <gtest/gtest.h>

#include <string>

#include "db/migrations.hpp"
#include "services/company_files/backups_on_demand.hpp"
#include "support/backup_files.hpp"
#include "support/company_db.hpp"
#include "support/dispatch_call.hpp"

namespace qv::company_files {
namespace {

namespace fs = std::filesystem;

class RestoreStaging : public test::CompanyCommandsTest {
protected:
    fs::path staged() const { return company.dir() / "accounting.db.restore-staged"; }
    // The path goes into the JSON text unescaped, so it must hold no quote or backslash.
    lib::CommandReply restore(const fs::path& p) {
        return call("restore_database_backup", R"({"backupPath":")" + p.string() + R"("})");
    }
};

TEST_F(RestoreStaging, NewerProgramsFilesAndFilesWithALogBesideThemAreRefused) {
    test::TempDir dir;
    const fs::path newer = dir / "newer.db";
    test::make_small_company_file(newer);
    {
        // The connection closes at the end of this block, so SQLite is done with the file before
        // the restore looks at it.
        auto c = db::Connection::open(newer.string(), db::Connection::default_flags());
        ASSERT_TRUE(c);
        // One above the latest is the lowest version that must be refused; deriving it keeps the
        // test valid when a migration is added.
        ASSERT_TRUE((*c)->exec_batch("PRAGMA user_version = " + std::to_string(db::latest_schema_version() + 1)));
    }
    auto r = restore(newer);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.body, "This backup was made by a newer Quorvane (company file version " +
                          std::to_string(db::latest_schema_version() + 1) + "; this app reads up to " +
                          std::to_string(db::latest_schema_version()) +
                          "). Update Quorvane, then restore it. Restore was cancelled and your current data is "
                          "untouched.");

    for (const char* log : {"-wal", "-journal"}) {
        // Each log kind gets its own database: for "-wal" the file is live-wal.db and its log
        // live-wal.db-wal.
        const fs::path file = dir / (std::string("live") + log + ".db");
        test::make_small_company_file(file);
        test::write_bytes(file.string() + log, "changes");
        // Opening a database with SQLite can replay or remove its log, so both files are compared
        // with their earlier bytes after the refusal.
        const std::string before = test::read_bytes(file);
        auto refused = restore(file);
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.body, "This file has a log file beside it (" + file.filename().string() + log +
                                    ") holding changes that are not in the file itself, so restoring the file alone "
                                    "would lose them. Open it in Quorvane and use Create Backup, then restore that "
                                    "backup. Restore was cancelled and your current data is untouched.");
        EXPECT_EQ(test::read_bytes(file), before);
        EXPECT_EQ(test::read_bytes(file.string() + log), "changes");
    }
    // An empty log holds nothing: such a file is checked as usual.
    const fs::path quiet = dir / "quiet.db";
    ASSERT_TRUE(create_database_backup(company.db(), quiet));
    test::write_bytes(quiet.string() + "-journal", "");
    EXPECT_TRUE(restore(quiet).ok);
    // SQLite would take a file of this name for the staged database's own journal, so even an
    // empty one must not come along.
    EXPECT_FALSE(fs::exists(staged().string() + "-journal"));
}

TEST_F(RestoreStaging, AGoodBackupIsStagedAndASecondOneReplacesIt) {
    test::TempDir dir;
    ASSERT_TRUE(create_database_backup(company.db(), dir / "first.db"));
    // This change makes the two backups differ; with equal bytes the last comparison could not
    // tell a replaced staged file from a kept one.
    company.exec("UPDATE company_settings SET company_name = 'Later Name' WHERE id = 1");
    ASSERT_TRUE(create_database_backup(company.db(), dir / "second.db"));
    const std::string first = test::read_bytes(dir / "first.db");
    const std::string second = test::read_bytes(dir / "second.db");
    ASSERT_NE(first, second);

    auto r = restore(dir / "first.db");
    ASSERT_TRUE(r.ok) << r.body;
    EXPECT_EQ(r.body, "null");
    EXPECT_EQ(test::read_bytes(staged()), first);
    ASSERT_TRUE(restore(dir / "second.db").ok);
    EXPECT_EQ(test::read_bytes(staged()), second);
    // The chosen files are only read.
    EXPECT_EQ(test::read_bytes(dir / "first.db"), first);
    EXPECT_EQ(test::read_bytes(dir / "second.db"), second);
    // Nothing but the staged file was added beside the database (the record
    // of the backups made is Create Backup's).
    for (const auto& e : fs::directory_iterator(company.dir().path())) {
        const auto name = e.path().filename().string();
        if (name == kBackupsMadeFile) continue;
        EXPECT_TRUE(name.rfind("accounting.db", 0) == 0) << name;
        // The prefix check alone would pass a leftover accounting.db.restore-staging; the finished
        // copy ends in restore-staged, which this search does not match.
        EXPECT_EQ(name.find("restore-staging"), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace qv::company_files
