// The books on a disk that fills up while documents are posted and backups
// are taken: every refusal is said in words, nothing acknowledged is lost,
// and work goes on once there is space again.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "commands/ledger/ledger_commands_support.hpp"
#include "db/company_files.hpp"
#include "db/connection.hpp"
#include "models/company_files/backup_records.hpp"
#include "services/accountant/copy_files.hpp"
#include "services/accountant/file_io.hpp"
#include "models/company_files/company_summary.hpp"
#include "services/company_files/backups_on_demand.hpp"
#include "services/company_files/company_list.hpp"
#include "services/company_files/scheduled_backup.hpp"
#include "services/documents/pdf_files.hpp"
#include "services/files/form_templates.hpp"
#include "support/small_disk.hpp"
#include "support/temp_dir.hpp"
#include "util/base64.hpp"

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
// books, then sealed where the user chose), a new company and the backup
// schedule are refused in words that say where, leave no staging file, no
// partial copy and no half-made company, record nothing, and work again once
// there is space.
TEST(FullDisk, CopiesNewCompaniesAndSettingsAreRefusedInWordsAndLeaveNothing) {
    qv::test::SmallDisk disk;
    qv::test::LedgerCommands co;
    const fs::path folder = *qv::db::database_folder(co.db());
    qv::test::TempDir out;
    qv::test::TempDir data;  // a data directory with its company list
    ASSERT_TRUE(qv::db::open_active_company_dir(data.path()));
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

    // A new company: its database is refused in words naming the companies'
    // folder, and nothing of it is left there or in the company list.
    const auto companies_now = [&data] {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(data.path() / "companies")) ++n;
        return n;
    };
    const std::size_t companies_before = companies_now();
    auto made = qv::company_files::create_company(data.path(), "Harbor Freight and Storage Partners of the Greater "
                                                               "Metropolitan Area, Limited Liability Company");
    ASSERT_FALSE(made);
    expect_in_words(made.error());
    EXPECT_EQ(made.error(), "The disk that holds " + (data.path() / "companies").string() +
                                " is full. This program could not set up its folders there; free some space and try "
                                "again.");
    EXPECT_EQ(companies_now(), companies_before);
    EXPECT_EQ(qv::company_files::list_companies(data.path()).value_or(std::vector<qv::models::CompanySummary>{}).size(),
              1u);

    disk.free_space();
    EXPECT_TRUE(qv::company_files::create_company(data.path(), "Harbor Freight"));
    EXPECT_TRUE(qv::company_files::save_backup_schedule(co.db(), schedule));
    auto again = qv::accountant::export_accountant_copy(co.db(), folder, target, kPass);
    EXPECT_TRUE(again) << (again ? "" : qv::format_app_error(again.error()));
    EXPECT_FALSE(staging_left());
    EXPECT_EQ(co.scalar_int("SELECT count(*) FROM accountant_copies_sent"), 1);
}

// Every kind of file the user's actions write (a saved PDF, a form, a
// spreadsheet, the accountant's files), on a disk with no room for it (a
// file-size limit, which fails the write as a full disk does): the refusal
// names the folder in words, and the file that was there stays as it was.
TEST(FullDisk, WrittenFilesAreRefusedInWordsAndKeepWhatWasThere) {
    qv::test::TempDir dir;
    const std::string big(256 * 1024, 'x');
    const std::vector<std::uint8_t> big_bytes(big.begin(), big.end());
    struct Writer {
        const char* name;
        std::function<std::string(const fs::path&)> write;  // "" when written
    };
    const Writer writers[] = {
        {"saved.pdf",
         [&](const fs::path& p) {
             auto w = qv::documents::write_file_replacing(p.string(), big_bytes);
             return w ? std::string() : w.error();
         }},
        {"form.pdf",
         [&](const fs::path& p) {
             auto w = qv::files::write_file_bytes(p.string(), qv::util::base64_encode(big_bytes));
             return w ? std::string() : w.error();
         }},
        {"sheet.ods",
         [&](const fs::path& p) {
             auto w = qv::db::write_file(p, std::span<const char>(big.data(), big.size()));
             return w ? std::string() : qv::format_app_error(w.error());
         }},
        {"books.quorchanges",
         [&](const fs::path& p) {
             auto w = qv::accountant::write_through_partial(p, ".quorchanges", big);
             return w ? std::string() : qv::format_app_error(w.error());
         }},
    };
    const std::string words = "The disk that holds " + dir.path().string() +
                              " is full. The file was not written and your books are as they were; free some space "
                              "and try again.";
    for (const Writer& w : writers) {
        const fs::path target = dir / w.name;
        std::ofstream(target) << "the earlier file";
        rlimit before{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
        rlimit small = before;
        small.rlim_cur = 64 * 1024;
        auto* const old_handler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const std::string refusal = w.write(target);
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, old_handler);

        EXPECT_EQ(refusal, words) << w.name;
        expect_in_words(refusal);
        std::ifstream in(target);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "the earlier file") << w.name;
    }
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, std::size(writers));  // no partial or temporary file beside them
}
