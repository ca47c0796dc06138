// The invoice list answers with every status as of today and leaves the
// overdue marks to the background: the rows read overdue whether or not
// their marks are written yet, and the marks of every invoice fallen due
// (many more than one step's) are then written, the lapsed marks taken back,
// no other invoice touched.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "db/connection.hpp"
#include "models/sales/invoice.hpp"
#include "services/sales/invoice_store.hpp"
#include "support/company_db.hpp"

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

TEST(OverdueMarks, TheListAnswersAsOfTodayAndTheMarksFollowInTheBackground) {
    test::CompanyDb book;
    write_overdue_marks_book(book);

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
