// The invoice list answers with every status as of today and leaves the
// overdue marks to the background: the rows read overdue whether or not
// their marks are written yet, and the marks of every invoice fallen due
// (many more than one step's) are then written, the lapsed marks taken back,
// no other invoice touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "db/due_day_indexes.hpp"
#include "db/open_due_totals.hpp"
#include "models/sales/invoice.hpp"
#include "repositories/sales/invoice_status_sql.hpp"
#include "services/sales/invoice_store.hpp"
#include "support/company_db.hpp"
#include "util/dates.hpp"

namespace qv {
namespace {

// 180 invoices owed and past due among others (see below).
void write_overdue_marks_book(test::CompanyDb& book) {
    std::string sql = "BEGIN; INSERT INTO customers (company_name) VALUES ('Due Co');";
    // 180 owed and past due, 20 owed and due next year, 10 paid and past
    // due, 5 marked overdue that owe nothing any more.
    const auto add = [&sql](int n, const char* status, const char* due, double balance) {
        for (int i = 0; i < n; ++i)
            sql += std::string("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, "
                               "total, amount_paid, balance_due) VALUES ('M-") + std::to_string(sql.size()) +
                   "', 1, '2020-01-01', " + due + ", '" + status + "', 100, " + std::to_string(100 - balance) +
                   ", " + std::to_string(balance) + ");";
    };
    add(180, "sent", "'2020-02-01'", 100);
    add(20, "sent", "date('now', '+1 year')", 100);
    add(10, "paid", "'2020-02-01'", 0);
    add(5, "overdue", "'2020-02-01'", 0);
    book.exec(sql + "COMMIT;");
}

std::int64_t overdue_marks_stored(test::CompanyDb& book, const char* status) {
    auto g = db::lock_connection(book.db());
    auto n = g->query_row("SELECT COUNT(*) FROM invoices WHERE status = ?1", [](db::Stmt& s) { return s.get_int64(0); },
                          std::string(status));
    return n ? *n : -1;
}

// (The list's indexes of what is not yet due, made for an earlier day, are
// made again for today by the same steps.)
TEST(OverdueMarks, TheListAnswersAsOfTodayAndTheMarksFollowInTheBackground) {
    test::CompanyDb book;
    write_overdue_marks_book(book);
    {
        auto g = db::lock_connection(book.db());
        ASSERT_TRUE(db::refresh_due_day_indexes(g.conn(), "2020-01-15"));
    }

    models::InvoiceFilter f;
    f.page = 1;
    f.per_page = 500;
    auto rows = sales::query_invoice_list(book.db(), f);
    ASSERT_TRUE(rows) << rows.error().message();
    int overdue = 0, sent = 0, paid = 0;
    for (const auto& r : *rows) {
        overdue += r.status == models::InvoiceStatus::Overdue;
        sent += r.status == models::InvoiceStatus::Sent;
        paid += r.status == models::InvoiceStatus::Paid;
    }
    EXPECT_EQ(overdue, 180);
    EXPECT_EQ(sent, 20);
    EXPECT_EQ(paid, 15);

    const auto stored = [&book](const char* status) { return overdue_marks_stored(book, status); };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (stored("overdue") != 180 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(stored("overdue"), 180);
    EXPECT_EQ(stored("sent"), 20);
    EXPECT_EQ(stored("paid"), 15);
    const auto made_for = [&book] {
        auto g = db::lock_connection(book.db());
        return db::due_day_indexes_day(g.conn());
    };
    while (made_for() != dates::local_today() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(made_for(), dates::local_today());
}


// The list and its count wait for no write holding the books (the marks'
// own, a posting's): asked while one is under way they answer from the
// books as last committed, and the next ones see its commit.
TEST(OverdueMarks, TheListAndItsCountAnswerWhileAWriteHoldsTheBooks) {
    test::CompanyDb book;
    write_overdue_marks_book(book);
    models::InvoiceFilter f;
    f.page = 1;
    f.per_page = 500;
    models::InvoiceFilter overdue_only = f;
    overdue_only.overdue_only = true;
    const auto listed_overdue = [&] {
        auto rows = sales::query_invoice_list(book.db(), f);
        EXPECT_TRUE(rows);
        return rows ? std::count_if(rows->begin(), rows->end(),
                                    [](const auto& r) { return r.status == models::InvoiceStatus::Overdue; })
                    : -1;
    };
    ASSERT_EQ(listed_overdue(), 180);
    std::atomic<bool> holding{false}, answered{false};
    std::thread writer([&] {
        auto g = db::lock_connection(book.db());
        // 30 of the owed and past due are settled, not yet committed.
        ASSERT_TRUE(g->exec_batch("BEGIN IMMEDIATE; UPDATE invoices SET balance_due = 0, amount_paid = 100, "
                                  "status = 'paid' WHERE id IN (SELECT id FROM invoices WHERE status IN ('sent', "
                                  "'overdue') AND due_date < '2021-01-01' AND balance_due > 0 ORDER BY id LIMIT 30)"));
        holding = true;
        for (int i = 0; i < 2000 && !answered; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(answered) << "the list waited for the write under way";
        ASSERT_TRUE(g->exec_batch("COMMIT"));
    });
    while (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(listed_overdue(), 180);
    auto counted = sales::count_invoice_list(book.db(), overdue_only);
    ASSERT_TRUE(counted);
    EXPECT_EQ(*counted, 180);
    answered = true;
    writer.join();
    EXPECT_EQ(listed_overdue(), 150);
    counted = sales::count_invoice_list(book.db(), overdue_only);
    ASSERT_TRUE(counted);
    EXPECT_EQ(*counted, 150);
}

// Behind commands back to back (each step then plans its one write to end
// after its share of the lock), the marks of thousands of invoices come out
// as the status rule has them as of today: every stored status is the one
// the list showed before any mark, the lapsed marks taken back included,
// and each invoice changed had its row version raised once, no other.
TEST(OverdueMarks, BehindCommandsBackToBackTheStoredStatusesComeOutAsTheRuleSays) {
    test::CompanyDb book;
    std::string sql = "BEGIN; INSERT INTO customers (company_name) VALUES ('Due Co'), ('Late Co');";
    const auto add = [&sql](int n, const char* status, const char* due, double balance, double paid) {
        for (int i = 0; i < n; ++i)
            sql += std::string("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, "
                               "total, amount_paid, balance_due, row_version) VALUES ('B-") +
                   std::to_string(sql.size()) + "', " + std::to_string(1 + i % 2) + ", '2020-01-01', " + due +
                   ", '" + status + "', 100, " + std::to_string(paid) + ", " + std::to_string(balance) + ", " +
                   std::to_string(1 + i % 7) + ");";
    };
    add(1500, "sent", "date('2020-02-01', '+' || abs(random() % 1500) || ' days')", 100, 0);
    add(600, "viewed", "'2020-02-01'", 100, 0);
    add(400, "partial", "'2021-06-01'", 60, 40);
    add(300, "sent", "date('now', '+1 year')", 100, 0);
    add(200, "paid", "'2020-02-01'", 0, 100);
    add(150, "overdue", "'2020-02-01'", 0, 100);              // settled since: paid
    add(100, "overdue", "date('now', '+1 year')", 100, 0);    // the clock set back: sent
    book.exec(sql + "COMMIT;");

    const std::string today = dates::local_today();
    struct Row {
        std::int64_t id, version;
        std::string status;
        bool operator==(const Row&) const = default;
    };
    const auto read_rows = [&](const std::string& status_sql) {
        auto g = db::lock_connection(book.db());
        // ?1 (the day) read back beside, for the status as stored too.
        auto rows = g->query_all("SELECT id, row_version, " + status_sql + ", ?1 FROM invoices ORDER BY id",
                                 [](db::Stmt& s) { return Row{s.get_int64(0), s.get_int64(1), s.get_text(2)}; },
                                 today);
        EXPECT_TRUE(rows.has_value());
        return rows ? *rows : std::vector<Row>{};
    };
    const std::vector<Row> before = read_rows("status");
    std::vector<Row> expected = read_rows(repo::invoice_status_as_of_sql("", "?1"));
    for (Row& r : expected) {
        const auto was = std::find_if(before.begin(), before.end(), [&](const Row& b) { return b.id == r.id; });
        if (was->status != r.status) ++r.version;
    }
    ASSERT_EQ(expected.size(), 3250u);
    ASSERT_GT(std::count_if(expected.begin(), expected.end(), [](const Row& r) { return r.status == "overdue"; }), 2000);

    std::atomic<bool> stop{false};
    std::thread commands([&] {
        while (!stop) {
            auto g = db::lock_connection(book.db());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    models::InvoiceFilter f;
    f.page = 1;
    f.per_page = 10;
    ASSERT_TRUE(sales::query_invoice_list(book.db(), f));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<Row> after = read_rows("status");
    while (after != expected && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        after = read_rows("status");
    }
    stop = true;
    commands.join();
    ASSERT_EQ(after.size(), expected.size());
    std::size_t differ = 0;
    for (std::size_t k = 0; k < after.size(); ++k) differ += !(after[k] == expected[k]);
    EXPECT_EQ(differ, 0u) << "of " << after.size() << " invoices";

    // The dashboard's open-document rows are what a fill from the invoices
    // as they now stand makes (the marks' writes made them again).
    auto g = db::lock_connection(book.db());
    ASSERT_TRUE(db::open_due_totals_ready(g.conn()));
    ASSERT_TRUE(g->exec_batch("SAVEPOINT qv_marks_fill; CREATE TEMP TABLE kept_docs AS SELECT * FROM "
                              "qv_perf_opendue_docs; CREATE TEMP TABLE kept_groups AS SELECT * FROM "
                              "qv_perf_opendue_groups;"));
    ASSERT_TRUE(db::rebuild_open_due_totals(g.conn()));
    auto unlike = g->query_row(
        "SELECT (SELECT COUNT(*) FROM (SELECT * FROM kept_docs EXCEPT SELECT * FROM qv_perf_opendue_docs)) + "
        "(SELECT COUNT(*) FROM (SELECT * FROM qv_perf_opendue_docs EXCEPT SELECT * FROM kept_docs)) + "
        "(SELECT COUNT(*) FROM (SELECT * FROM kept_groups EXCEPT SELECT * FROM qv_perf_opendue_groups)) + "
        "(SELECT COUNT(*) FROM (SELECT * FROM qv_perf_opendue_groups EXCEPT SELECT * FROM kept_groups)), "
        "(SELECT COUNT(*) FROM kept_docs)",
        [](db::Stmt& st) { return std::pair{st.get_int64(0), st.get_int64(1)}; });
    ASSERT_TRUE(g->exec_batch("ROLLBACK TO qv_marks_fill; RELEASE qv_marks_fill"));
    ASSERT_TRUE(unlike);
    EXPECT_EQ(unlike->first, 0) << "rows unlike a fill";
    EXPECT_GT(unlike->second, 2000);  // the open invoices, overdue or not
}

}  // namespace

// The marks' steps change the connection's settings for their length (its
// page cache, its checkpoints' spacing, its commits' sync): once the marks
// are written, every one is as it was before, so that later commands commit
// at the connection's own safety level.
TEST(OverdueMarks, TheConnectionsSettingsComeBackOnceTheMarksAreWritten) {
    test::CompanyDb book;
    write_overdue_marks_book(book);
    const char* const settings[] = {"synchronous", "cache_size", "wal_autocheckpoint", "journal_mode"};
    const auto read_settings = [&] {
        std::vector<std::string> out;
        auto g = db::lock_connection(book.db());
        for (const char* name : settings) {
            auto v = g->query_row(std::string("PRAGMA ") + name, [](db::Stmt& s) { return s.get_text(0); });
            out.push_back(v ? *v : "?");
        }
        return out;
    };
    const auto before = read_settings();
    models::InvoiceFilter f;
    f.page = 1;
    f.per_page = 10;
    ASSERT_TRUE(sales::query_invoice_list(book.db(), f));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((overdue_marks_stored(book, "overdue") != 180 || read_settings() != before) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(overdue_marks_stored(book, "overdue"), 180);
    const auto after = read_settings();
    for (std::size_t k = 0; k < std::size(settings); ++k) EXPECT_EQ(after[k], before[k]) << settings[k];
}

}  // namespace qv
