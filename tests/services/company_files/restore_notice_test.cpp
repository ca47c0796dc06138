// The notice after a restore: the day of the backup the staged copy keeps, the
// sentence with the kept file's name, said once.
#include "services/company_files/restore_notice.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>

#include <sys/stat.h>

#include "services/company_files/staged_restore.hpp"
#include "support/temp_dir.hpp"

using namespace qv;

TEST(RestoreNotice, NamesTheBackupsDayAndTheKeptFileOnce) {
    test::TempDir dir;
    const auto db = dir.path() / "accounting.db";
    const auto backup = dir.path() / "backup.db";
    std::ofstream(backup) << "copy";
    std::ofstream(db) << "books";
    // A backup written two days ago: staging keeps its time, so its day is told.
    const auto two_days_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
    std::filesystem::last_write_time(backup, two_days_ago);
    ASSERT_TRUE(company_files::stage_backup_for_restore(backup, db));
    const std::string day = company_files::staged_backup_day(db);
    ASSERT_EQ(day.size(), 10u) << day;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char today[11];
    std::strftime(today, sizeof today, "%Y-%m-%d", &local);
    EXPECT_NE(day, std::string(today));  // the backup's day, not the day it was copied

    EXPECT_FALSE(company_files::take_restore_notice(db));
    company_files::write_restore_notice(db, day, dir.path() / "accounting.db.pre-restore");
    EXPECT_EQ(company_files::take_restore_notice(db),
              "Restored the backup of " + day + ". The books as they were before it are kept in the company's folder, " +
                  dir.path().string() +
                  ", as the file accounting.db.pre-restore. To go back to them, choose Restore Backup in Settings "
                  "\xE2\x86\x92 Export & Backup and pick that file.");
    EXPECT_FALSE(company_files::take_restore_notice(db));  // once
}

// Only a regular file is read, at once: whatever else is at the notice's
// name (a pipe no one writes, a link to another file, a folder, a huge file)
// gives no notice and is left as it was.
TEST(RestoreNotice, ReadsOnlyARegularFileWithoutWaiting) {
    struct Case {
        const char* name;
        void (*make)(const std::filesystem::path& notice, const std::filesystem::path& dir);
    };
    const Case cases[] = {
        {"pipe", [](const std::filesystem::path& n, const std::filesystem::path&) { ASSERT_EQ(::mkfifo(n.c_str(), 0600), 0); }},
        {"link", [](const std::filesystem::path& n, const std::filesystem::path& d) {
             std::ofstream(d / "other") << "2026-01-01\nkept\n";
             std::filesystem::create_symlink(d / "other", n);
         }},
        {"folder", [](const std::filesystem::path& n, const std::filesystem::path&) { std::filesystem::create_directory(n); }},
        {"huge", [](const std::filesystem::path& n, const std::filesystem::path&) {
             std::ofstream(n) << "2026-01-01\n" << std::string(1 << 20, 'k') << "\n";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const auto db = dir.path() / "accounting.db";
        const auto notice = company_files::sibling_path(db, "restore-notice");
        c.make(notice, dir.path());
        auto taken = std::async(std::launch::async, [&] { return company_files::take_restore_notice(db); });
        ASSERT_EQ(taken.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "blocked";
        EXPECT_FALSE(taken.get());
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(notice)));
        if (std::string(c.name) == "link") {
            EXPECT_TRUE(std::filesystem::is_symlink(notice));
            EXPECT_TRUE(std::filesystem::exists(dir.path() / "other"));
        }
    }
}
