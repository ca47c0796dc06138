// The books on a disk that fills up while documents are posted and backups
// are taken: every refusal is said in words, nothing acknowledged is lost,
// and work goes on once there is space again.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "commands/ledger/ledger_commands_support.hpp"
#include "db/connection.hpp"
#include "models/company_files/backup_records.hpp"
#include "services/accountant/copy_files.hpp"
#include "services/company_files/backups_on_demand.hpp"
#include "services/company_files/scheduled_backup.hpp"
#include "support/small_disk.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

std::string entry_args(const std::string& number, std::int64_t debit_account, std::int64_t credit_account) {
    return "{\"entry\":{\"entry_number\":\"" + number +
           "\",\"entry_date\":\"2026-03-02\",\"memo\":\"A memo long enough to use some room on the disk, line after "
           "line\",\"is_posted\":true,\"lines\":[{\"account_id\":" +
           std::to_string(debit_account) + ",\"debit_amount\":1234567.89,\"credit_amount\":0,\"line_order\":1},"
           "{\"account_id\":" + std::to_string(credit_account) +
           ",\"debit_amount\":0,\"credit_amount\":1234567.89,\"line_order\":2}]}}";
}

void expect_in_words(const std::string& reply) {
    for (const char* raw : {"Database error", "os error", "readonly database", "disk image", "disk is full"}) {
        EXPECT_EQ(reply.find(raw), std::string::npos) << reply;
    }
}

}  // namespace

TEST(FullDisk, RefusalsAreInWordsAndNothingAcknowledgedIsLost) {
    qv::test::SmallDisk disk;  // before the company opens: its files are on it
    qv::test::LedgerCommands co;
    const auto cash = co.account("1010"), sales = co.account("4000");
    const fs::path folder = *qv::db::database_folder(co.db());

    disk.fill_leaving(1024 * 1024);
    std::set<std::string> acknowledged;
    std::set<std::string> refusals;
    for (int i = 0; i < 600 && refusals.size() < 40; ++i) {
        const std::string number = "FD-" + std::to_string(i);
        auto r = co.call("create_journal_entry", entry_args(number, cash, sales));
        if (r.ok) {
            acknowledged.insert(number);
        } else {
            expect_in_words(r.body);
            refusals.insert(r.body);
        }
    }
    ASSERT_FALSE(acknowledged.empty()) << (refusals.empty() ? "" : *refusals.begin());
    ASSERT_FALSE(refusals.empty()) << "the disk never filled";
    EXPECT_EQ(refusals, (std::set<std::string>{"The disk that holds your books is full. Nothing of this change was "
                                               "saved; free some space and try again."}));

    // A backup on the full disk is refused in words naming its folder, and
    // leaves no partial file.
    const fs::path backups = qv::company_files::verified_backups_folder(folder);
    auto backup = qv::company_files::create_verified_backup(co.db(), folder);
    ASSERT_FALSE(backup);
    expect_in_words(backup.error());
    EXPECT_EQ(backup.error(), "The disk that holds " + backups.string() +
                                  " is full. The backup was not made and your books are as they were; free some "
                                  "space and try again.");
    EXPECT_TRUE(fs::is_empty(backups));

    // Space again: work goes on, and every acknowledged entry is in the books.
    disk.free_space();
    EXPECT_TRUE(co.call("create_journal_entry", entry_args("FD-after", cash, sales)).ok);
    acknowledged.insert("FD-after");
    EXPECT_EQ(co.scalar_int("SELECT count(*) FROM journal_entries WHERE entry_number LIKE 'FD-%'"),
              static_cast<std::int64_t>(acknowledged.size()));
    for (const auto& number : acknowledged) {
        EXPECT_EQ(co.scalar_int("SELECT count(*) FROM journal_entries WHERE entry_number = '" + number + "'"), 1)
            << number;
    }
    EXPECT_DOUBLE_EQ(co.line_sum(cash), 1234567.89 * static_cast<double>(acknowledged.size()));
    EXPECT_EQ(co.scalar_text("PRAGMA integrity_check"), "ok");
    EXPECT_TRUE(qv::company_files::create_verified_backup(co.db(), folder));
}

// The other writes of a full disk: the accountant's copy (made beside the
// books, then sealed where the user chose) and the backup schedule are
// refused in words that say where, leave no staging file and no partial
// copy, record nothing, and work again once there is space.
TEST(FullDisk, CopiesAndSettingsAreRefusedInWordsAndLeaveNothing) {
    qv::test::SmallDisk disk;
    qv::test::LedgerCommands co;
    const fs::path folder = *qv::db::database_folder(co.db());
    qv::test::TempDir out;
    const fs::path target = out.path() / "books.quoraccountant";
    constexpr const char* kPass = "quiet-maple-harbor-7";
    const auto staging_left = [&folder] {
        for (const auto& e : fs::directory_iterator(folder)) {
            if (e.path().filename().string().find("staging") != std::string::npos) return true;
        }
        return false;
    };

    disk.fill_leaving(64 * 1024);
    auto copy = qv::accountant::export_accountant_copy(co.db(), folder, target, kPass);
    ASSERT_FALSE(copy);
    expect_in_words(qv::format_app_error(copy.error()));
    EXPECT_EQ(qv::format_app_error(copy.error()),
              "The disk that holds " + folder.string() +
                  " is full. The file was not written and your books are as they were; free some space and try "
                  "again.");
    EXPECT_FALSE(staging_left());
    EXPECT_TRUE(fs::is_empty(out.path()));
    EXPECT_EQ(co.scalar_int("SELECT count(*) FROM accountant_copies_sent"), 0);

    // A setting saved in the books is refused in the books' words, once the
    // books' own files can grow no more.
    const auto cash = co.account("1010"), sales = co.account("4000");
    int refused_in_a_row = 0;
    for (int i = 0; i < 600 && refused_in_a_row < 5; ++i) {
        auto r = co.call("create_journal_entry", entry_args("FS-" + std::to_string(i), cash, sales));
        refused_in_a_row = r.ok ? 0 : refused_in_a_row + 1;
    }
    ASSERT_EQ(refused_in_a_row, 5) << "the books never filled the disk";
    qv::models::BackupSchedule schedule;
    schedule.frequency = "weekly";
    schedule.keep_count = 30;
    auto saved = qv::company_files::save_backup_schedule(co.db(), schedule);
    ASSERT_FALSE(saved);
    expect_in_words(saved.error());
    EXPECT_EQ(saved.error(), "The disk that holds your books is full. Nothing of this change was saved; free some "
                             "space and try again.");

    disk.free_space();
    EXPECT_TRUE(qv::company_files::save_backup_schedule(co.db(), schedule));
    auto again = qv::accountant::export_accountant_copy(co.db(), folder, target, kPass);
    EXPECT_TRUE(again) << (again ? "" : qv::format_app_error(again.error()));
    EXPECT_FALSE(staging_left());
    EXPECT_EQ(co.scalar_int("SELECT count(*) FROM accountant_copies_sent"), 1);
}
