// The notice after a restore: the day of the backup the staged copy keeps, the
// sentence with the kept file's name, said once.
#include "services/company_files/restore_notice.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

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
              "Restored the backup of " + day + ". The books before it were kept as accounting.db.pre-restore.");
    EXPECT_FALSE(company_files::take_restore_notice(db));  // once
}
