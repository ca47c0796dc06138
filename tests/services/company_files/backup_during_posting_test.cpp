// Backups taken while another thread keeps posting: each file is a whole,
// consistent moment of the books, on disk by itself.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "db/connection.hpp"
#include "models/company_files/backup_records.hpp"
#include "services/company_files/backups_on_demand.hpp"
#include "services/ledger/posting.hpp"
#include "support/company_db.hpp"
#include "support/ledger_company.hpp"

namespace qv::company_files {
namespace {

namespace fs = std::filesystem;

// A file paired with the number of postings known to be committed before its copy began, which is
// the least the file must contain.
struct Snapshot {
    fs::path file;
    std::int64_t posted_before = 0;
};

// Records a failure and returns -1 when the query fails, so the comparison in the caller fails as
// well instead of reading an empty result.
std::int64_t scalar(db::Connection& c, const std::string& sql) {
    auto r = c.query_row(sql, [](db::Stmt& s) { return s.get_int64(0); });
    EXPECT_TRUE(r) << sql << ": " << (r ? "" : r.error().message);
    return r ? *r : -1;
}

// Consistency of one file, opened read-only by itself.
void expect_consistent_moment(const Snapshot& s, bool a_backup = true) {
    SCOPED_TRACE(s.file.string());
    if (a_backup) {
        EXPECT_FALSE(fs::exists(s.file.string() + "-wal"));
        EXPECT_FALSE(fs::exists(s.file.string() + "-shm"));
    }
    auto c = db::Connection::open(s.file.string(), db::Connection::read_only_flags());
    ASSERT_TRUE(c);
    auto ok = (*c)->query_row("PRAGMA integrity_check", [](db::Stmt& st) { return st.get_text(0); });
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, "ok");
    // At least, not exactly: more entries may commit between reading the counter and copying. With
    // the counter at 20, a file holding 22 is correct and one holding 19 has lost a posting.
    EXPECT_GE(scalar(**c, "SELECT COUNT(*) FROM journal_entries WHERE entry_number LIKE 'LOOP-%'"), s.posted_before);
    // Half a cent of tolerance absorbs floating-point error in the sums, while a real difference
    // of one cent is still caught.
    EXPECT_EQ(scalar(**c, "SELECT COUNT(*) FROM (SELECT journal_entry_id FROM journal_entry_lines "
                          "GROUP BY journal_entry_id HAVING ABS(SUM(debit_amount) - SUM(credit_amount)) > 0.005)"),
              0)
        << "an entry whose lines do not balance";
    // Catches a copy that holds an entry's lines but not the balance update that belongs with
    // them. COALESCE makes an account without lines count as 0.
    EXPECT_EQ(scalar(**c, "SELECT COUNT(*) FROM accounts a WHERE ABS(a.current_balance - COALESCE((SELECT "
                          "SUM(l.debit_amount - l.credit_amount) FROM journal_entry_lines l WHERE l.account_id = a.id), "
                          "0)) > 0.005"),
              0)
        << "an account balance that is not the sum of its lines";
}

TEST(BackupDuringPosting, EveryBackupIsAWholeConsistentMoment) {
    test::CompanyDb company;
    test::TempDir out;
    std::int64_t debit_account = 0, credit_account = 0;
    {
        // The lock is given up at the end of this scope, before the posting thread needs the same
        // connection.
        auto g = db::lock_connection(company.db());
        debit_account = *g->query_row("SELECT id FROM accounts ORDER BY id LIMIT 1", [](db::Stmt& s) { return s.get_int64(0); });
        credit_account =
            *g->query_row("SELECT id FROM accounts ORDER BY id DESC LIMIT 1", [](db::Stmt& s) { return s.get_int64(0); });
    }

    std::atomic<std::int64_t> committed{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> post_failed{false};
    std::thread poster([&] {
        for (std::int64_t n = 1; !stop.load(); ++n) {
            // Whole cents on every line, so that each entry balances to the cent.
            const std::int64_t cents = 100 + n % 997, half = cents / 2;
            const double amount = static_cast<double>(cents) / 100.0;
            auto e = test::entry("LOOP-" + std::to_string(n), "2026-02-01",
                                 {test::line(debit_account, amount, 0, 0),
                                  test::line(credit_account, 0, static_cast<double>(half) / 100.0, 1),
                                  test::line(credit_account, 0, static_cast<double>(cents - half) / 100.0, 2)});
            if (!ledger::post_new_journal_entry(company.db(), e)) {
                // The flag also ends the main thread's wait for 20 postings, which would otherwise
                // spin forever once this thread has returned.
                post_failed = true;
                return;
            }
            // Stored after the posting has returned, so the counter can lag behind the books but
            // never run ahead of them.
            committed.store(n);
        }
    });

    std::vector<Snapshot> snaps;
    while (committed.load() < 20 && !post_failed.load()) std::this_thread::yield();
    ASSERT_FALSE(post_failed.load()) << "the posting thread was refused";
    for (int i = 0; i < 10; ++i) {
        // The counter is read before the copy starts; reading it afterwards could demand entries
        // the copy rightly lacks.
        Snapshot s{out / ("chosen-" + std::to_string(i) + ".db"), committed.load()};
        auto made = create_database_backup(company.db(), s.file);
        ASSERT_TRUE(made) << made.error();
        snaps.push_back(s);
        if (i % 4 == 0) {  // three verified backups: their names change once a second
            const std::int64_t before = committed.load();
            auto verified = create_verified_backup(company.db(), company.dir().path());
            // Retries only while the name is taken, until the clock gives a new one. Any other
            // error leaves the loop and fails the assertion below. The count in before stays a
            // valid minimum across retries, since postings only add entries.
            while (!verified && verified.error().find(" already exists. ") != std::string::npos) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                verified = create_verified_backup(company.db(), company.dir().path());
            }
            ASSERT_TRUE(verified) << verified.error();
            EXPECT_TRUE(verified->integrity_ok);
            snaps.push_back(Snapshot{verified->path, before});
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop = true;
    // Joining first makes the counter final and leaves the live books at rest for the last check.
    poster.join();
    ASSERT_FALSE(post_failed.load());
    EXPECT_GT(committed.load(), snaps.back().posted_before);  // postings went on between the copies
    for (const auto& s : snaps) expect_consistent_moment(s);
    // The rules hold on the live books too (the consistency queries are sound).
    expect_consistent_moment(Snapshot{company.dir() / "accounting.db", 0}, false);
}

}  // namespace
}  // namespace qv::company_files
