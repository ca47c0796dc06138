#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "db/connection.hpp"
#include "db/log_checkpointer.hpp"
#include "db/read_connection.hpp"
#include "services/ledger/posting.hpp"
#include "support/company_template.hpp"
#include "support/ledger_company.hpp"
#include "support/temp_dir.hpp"
#include "support/time_bound.hpp"  // bounds a log size under load: run in the optimised pass too
#include "support/write_counting_vfs.hpp"

using namespace qv;

namespace {

// A company whose writes to its file (not its log) are counted per thread.
struct CountedBooks {
    test::TempDir dir;
    std::filesystem::path file = dir / "books.db";
    std::shared_ptr<db::Database> db;

    CountedBooks() {
        test::copy_company_template(file);
        test::register_write_counting_vfs();
        auto opened = db::open_company_database("file:" + file.string() + "?vfs=" + test::kWriteCountingVfs);
        EXPECT_TRUE(opened) << (opened ? "" : opened.error().message);
        if (opened) db = *opened;
    }

    std::int64_t account(const std::string& number) {
        auto g = db::lock_connection(*db);
        auto id = g->query_row("SELECT id FROM accounts WHERE account_number = ?1",
                               [](db::Stmt& s) { return s.get_int64(0); }, number);
        return id ? *id : 0;
    }

    // Leaves `pages` pages in the log from a connection of its own (one that
    // never checkpoints), as a day's earlier work would.
    void fill_log(int pages) {
        auto c = db::open_configured_connection(file.string());
        ASSERT_TRUE(c);
        ASSERT_TRUE((*c)->exec_batch("PRAGMA wal_autocheckpoint = 0; CREATE TABLE log_filler (b BLOB); "
                                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                     std::to_string(pages) + ") INSERT INTO log_filler SELECT zeroblob(4000) FROM n;"));
    }

    // Posts entries CKPT-first..CKPT-last, each in its own commit; fails
    // when any of those commits wrote to the file.
    void post_entries(int first, int last) {
        const auto cash = account("1010"), sales = account("4000");
        for (int i = first; i <= last; ++i) {
            const std::int64_t before = test::main_file_writes_by_this_thread();
            auto e = test::entry("CKPT-" + std::to_string(i), "2025-03-01",
                                 {test::line(cash, 10.0 + i, 0), test::line(sales, 0, 10.0 + i)});
            auto posted = ledger::post_journal_entry(*db, e, {"JE-"});
            ASSERT_TRUE(posted) << posted.error().message();
            EXPECT_EQ(test::main_file_writes_by_this_thread(), before)
                << "posting " << i << " copied the log into the file inside its commit";
        }
    }
};

// The entries the books' file holds by itself (a copy of it without its log):
// what checkpoints have copied in. -1 while the copy cannot be read.
std::int64_t entries_in_file_alone(const std::filesystem::path& file) {
    test::TempDir copy_dir;
    const auto copy = copy_dir / "copy.db";
    std::error_code ec;
    std::filesystem::copy_file(file, copy, ec);
    if (ec) return -1;
    auto c = db::open_configured_connection(copy.string());
    if (!c) return -1;
    auto n = (*c)->query_row("SELECT COUNT(*) FROM journal_entries WHERE entry_number LIKE 'CKPT-%'",
                             [](db::Stmt& s) { return s.get_int64(0); });
    return n ? *n : -1;
}

bool eventually(const std::function<bool()>& done, std::chrono::seconds within) {
    const auto until = std::chrono::steady_clock::now() + within;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace

// A log already past SQLite's own checkpoint threshold (1,000 pages) when
// the postings start: no posting's commit copies it into the file, and the
// books' connection reports no threshold of its own.
TEST(LogCheckpointer, NoPostingCopiesTheLogInsideItsCommit) {
    CountedBooks books;
    ASSERT_TRUE(books.db);
    books.fill_log(1500);
    books.post_entries(1, 20);
    auto g = db::lock_connection(*books.db);
    EXPECT_EQ(*g->query_row("PRAGMA wal_autocheckpoint", [](db::Stmt& s) { return s.get_int64(0); }), 0);
    // Each commit still syncs its log as before (SQLite's FULL).
    EXPECT_EQ(*g->query_row("PRAGMA synchronous", [](db::Stmt& s) { return s.get_int64(0); }), 2);
}

// Once the program is quiet the log is copied into the file by the
// checkpointer, and what a later burst adds is copied in too.
TEST(LogCheckpointer, TheLogIsCopiedInWhenTheProgramIsQuiet) {
    CountedBooks books;
    ASSERT_TRUE(books.db);
    books.post_entries(1, 5);
    EXPECT_TRUE(eventually([&] { return entries_in_file_alone(books.file) == 5; }, std::chrono::seconds(20)))
        << "the file holds " << entries_in_file_alone(books.file) << " of 5 entries";
    ASSERT_NE(books.db->log_checkpointer(), nullptr);
    EXPECT_GE(books.db->log_checkpointer()->complete_checkpoints(), 1u);

    books.post_entries(6, 20);
    EXPECT_TRUE(eventually([&] { return entries_in_file_alone(books.file) == 20; }, std::chrono::seconds(20)))
        << "the file holds " << entries_in_file_alone(books.file) << " of 20 entries";
}

// Closing the company copies what is left and removes the log, as before.
TEST(LogCheckpointer, ClosingCopiesTheRestAndRemovesTheLog) {
    CountedBooks books;
    ASSERT_TRUE(books.db);
    books.fill_log(300);
    books.post_entries(1, 12);
    books.db.reset();
    std::error_code ec;
    EXPECT_FALSE(std::filesystem::exists(books.file.string() + "-wal", ec));
    EXPECT_EQ(entries_in_file_alone(books.file), 12);
}

// A steady stream of saves, with reads beside them as the window makes: the
// log is copied in and given back as the saves go (it never reaches the
// 64 MiB one copy-in may hold, and it is cut back while the stream lasts),
// and every save is in the books after the close.
TEST(LogCheckpointer, TheLogStaysBoundedThroughAStreamOfSaves) {
    CountedBooks books;
    ASSERT_TRUE(books.db);
    const std::filesystem::path log = books.file.string() + "-wal";
    const auto cash = books.account("1010"), sales = books.account("4000");
    std::atomic<bool> saving{true};
    std::atomic<std::uintmax_t> largest{0};
    std::atomic<int> cut_back{0};  // times the log shrank while the saves went on
    std::thread watcher([&] {
        std::uintmax_t was = 0;
        while (saving.load()) {
            std::error_code ec;
            const std::uintmax_t now = std::filesystem::file_size(log, ec);
            if (!ec) {
                if (now > largest.load()) largest.store(now);
                if (now + (1 << 20) < was) cut_back.fetch_add(1);
                was = now;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::thread reader([&] {
        while (saving.load()) {
            auto r = db::lock_for_reading(*books.db);
            // A list's page: the newest hundred.
            (void)r->query_all("SELECT id, entry_number FROM journal_entries ORDER BY id DESC LIMIT 100",
                               [](db::Stmt& s) { return s.get_int64(0); });
        }
    });
    // Each save carries a long description, so that the stream writes some
    // 200 MiB of log in all (each commit synced, as the books' are).
    const std::string memo(3000, 'm');
    constexpr int kSaves = 4000;
    int saved = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int i = 1; i <= kSaves && std::chrono::steady_clock::now() < until; ++i) {
        auto e = test::entry("CKPT-" + std::to_string(i), "2025-03-01",
                             {test::line(cash, 10.0 + i, 0), test::line(sales, 0, 10.0 + i)});
        e.description = memo + std::to_string(i);
        auto posted = ledger::post_journal_entry(*books.db, e, {"JE-"});
        ASSERT_TRUE(posted) << posted.error().message();
        saved = i;
    }
    saving.store(false);
    watcher.join();
    reader.join();
    // 64 MiB at every moment, however far the copying thread and the readers
    // fall behind on a loaded machine: past 48 MiB a commit truncates the log
    // itself (the log without the copies in step grew past 750 MB).
    const std::uintmax_t bound = std::uintmax_t{64} << 20;
    EXPECT_LT(largest.load(), bound) << "the log reached " << largest.load() << " bytes";
    EXPECT_GE(cut_back.load(), 2) << "the log was not given back while the saves went on";
    std::printf("%d saves, the log at most %.1f MiB, cut back %d times, %llu checkpoints complete\n", saved,
                static_cast<double>(largest.load()) / (1 << 20), cut_back.load(),
                static_cast<unsigned long long>(books.db->log_checkpointer()->complete_checkpoints()));
    books.db.reset();
    auto again = db::open_company_database(books.file.string());
    ASSERT_TRUE(again);
    auto g = db::lock_connection(**again);
    EXPECT_EQ(*g->query_row("SELECT COUNT(*) FROM journal_entries WHERE entry_number LIKE 'CKPT-%'",
                            [](db::Stmt& s) { return s.get_int64(0); }),
              saved);
}
