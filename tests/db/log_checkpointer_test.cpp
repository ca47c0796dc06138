#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "db/connection.hpp"
#include "db/log_checkpointer.hpp"
#include "services/ledger/posting.hpp"
#include "support/company_template.hpp"
#include "support/ledger_company.hpp"
#include "support/temp_dir.hpp"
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
