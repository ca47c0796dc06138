// The overdue invoices' page and count on random books: open, paid, partly
// paid, void and draft invoices, marked and unmarked, due around the day
// read, some with late fees, balances either side of half a cent or blank
// due days, in several currencies; with the speed indexes and without. The
// page is the head of the whole list's overdue rows (each status as of the
// day) in the list's order, and the count is how many of them the whole list
// shows, whether it is read from the kept groups of open invoices or from
// the invoices themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "db/open_due_totals.hpp"
#include "models/sales/invoice.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "support/company_db.hpp"
#include "support/statement_plans.hpp"

namespace qv::repo {
namespace {

// What an invoice of `total` owes, by `kind` (0-4): nothing, under half a
// cent, part, all, or just over half a cent.
std::string random_owed(int kind, double total) {
    return kind == 0   ? "0"
           : kind == 1 ? "0.004"
           : kind == 2 ? std::to_string(total / 2)
           : kind == 3 ? std::to_string(total)
                       : "0.006";
}

std::string random_invoices(std::mt19937& rng, int n) {
    const char* const statuses[] = {"draft", "sent", "viewed", "partial", "paid", "overdue", "void"};
    const char* const currencies[] = {"USD", "EUR", "CAD"};
    const auto pick = [&rng](int k) { return static_cast<int>(rng() % static_cast<unsigned>(k)); };
    std::string sql = "BEGIN; INSERT INTO customers (company_name) VALUES ('C1'), ('C2'), ('C3');";
    for (int i = 0; i < n; ++i) {
        const double total = 10.0 * (1 + pick(5));
        const int owed_kind = pick(5);
        const std::string balance = random_owed(owed_kind, total);
        const int due_kind = pick(12);
        const std::string due = due_kind == 0 ? "''" : "date('2026-03-01', '" + std::to_string(pick(41) - 20) + " days')";
        const bool fee = pick(6) == 0;
        const char* currency = currencies[pick(3)];
        sql += "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, total, amount_paid, "
               "balance_due, late_fee_amount, late_fee_applied_at, currency_code, exchange_rate) VALUES ('R-" +
               std::to_string(i) + "', " + std::to_string(1 + pick(3)) + ", date('2026-01-20', '+" +
               std::to_string(pick(50)) + " days'), " + due + ", '" + statuses[pick(7)] + "', " +
               std::to_string(total) + ", " + (owed_kind == 2 ? std::to_string(total / 2) : "0") + ", " + balance +
               ", " + (fee ? "5" : (pick(2) ? "0" : "NULL")) + ", " + (fee && pick(2) ? "'2026-02-20'" : "NULL") +
               ", '" + currency + "', " + (currency[0] == 'U' ? "1" : "1.25") + ");";
    }
    return sql + "COMMIT;";
}

TEST(InvoiceOverdueReads, PageAndCountEqualTheWholeListsOverdueRows) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 rng(seed);
        test::CompanyDb company;
        company.exec(random_invoices(rng, 400));
        if (seed % 2 == 0) company.exec("ANALYZE");
        auto g = db::lock_connection(company.db());
        // Then as while a bulk run holds the speed indexes back: the page's
        // statement already made with its index, then the index gone; and
        // the count read from the open invoices' kept groups, then from the
        // invoices once those are not whole.
        for (const bool held : {false, true}) {
            if (held) {
                ASSERT_TRUE(g->exec_batch("DROP INDEX qv_perf_invoices_owing_lag"));
                ASSERT_TRUE(g->exec_batch("DROP TRIGGER qv_perf_opendue_doc_added"));
            }
            ASSERT_EQ(db::open_due_totals_ready(g.conn()), !held);
            for (const char* today : {"2026-02-10", "2026-03-01", "2026-03-15"}) {
                auto whole = list_invoice_rows(g.conn(), {}, today);
                ASSERT_TRUE(whole) << whole.error().message();
                std::vector<models::InvoiceListRow> overdue;
                for (const auto& row : *whole)
                    if (row.status == models::InvoiceStatus::Overdue) overdue.push_back(row);
                models::InvoiceFilter f;
                f.overdue_only = true;
                auto n = count_invoice_rows(g.conn(), f, today);
                ASSERT_TRUE(n);
                EXPECT_EQ(*n, static_cast<std::int64_t>(overdue.size())) << "seed " << seed << ", " << today;
                for (int page : {1, 2, 7}) {
                    f.page = page;
                    f.per_page = 5;
                    auto rows = list_invoice_rows(g.conn(), f, today);
                    ASSERT_TRUE(rows);
                    const std::size_t from = std::min(overdue.size(), static_cast<std::size_t>(page - 1) * 5);
                    const std::size_t to = std::min(overdue.size(), from + 5);
                    ASSERT_EQ(rows->size(), to - from) << "seed " << seed << ", " << today << ", page " << page;
                    for (std::size_t k = 0; k < rows->size(); ++k) {
                        const auto& got = (*rows)[k];
                        const auto& want = overdue[from + k];
                        EXPECT_EQ(got.id, want.id) << "seed " << seed << ", " << today << ", page " << page;
                        EXPECT_EQ(got.status, models::InvoiceStatus::Overdue);
                        EXPECT_EQ(got.balance_due, want.balance_due);
                        EXPECT_EQ(got.home_balance_due, want.home_balance_due);
                        EXPECT_EQ(got.currency_code, want.currency_code);
                    }
                }
            }
        }
    }
}


// Invoices dated over 50 days (ties of a day among them), due on a few terms
// after their date (none, 15, 30, 60 days, or a week before), or, with
// `spread` days, any of that many days from a third of them before the
// invoice's date on; some dates
// time-stamped, blank or not dates at all; every status with balances either
// side of half a cent, overdue marks due later (lapsed, or kept by a late fee).
std::string lagged_invoices(std::mt19937& rng, int n, int spread) {
    const char* const statuses[] = {"draft", "sent", "viewed", "partial", "paid", "overdue", "void"};
    const char* const terms[] = {"0", "15", "30", "60", "-7"};
    const char* const odd[] = {"''", "'2026-2-5'", "'soon'", "'2026-02-30'", "'2026-02-05 09:30:00'"};
    const auto pick = [&rng](int k) { return static_cast<int>(rng() % static_cast<unsigned>(k)); };
    std::string sql = "BEGIN; INSERT INTO customers (company_name) VALUES ('C1'), ('C2');";
    for (int i = 0; i < n; ++i) {
        const double total = 10.0 * (1 + pick(5));
        const int owed_kind = pick(5);
        const std::string balance = random_owed(owed_kind, total);
        const std::string day = "date('2026-01-20', '+" + std::to_string(pick(50)) + " days')";
        const int date_kind = pick(20);
        const std::string dated = date_kind == 0   ? day + " || ' 08:00:00'"
                                  : date_kind == 1 ? odd[pick(5)]
                                                   : day;
        const int due_kind = pick(20);
        const std::string lag = spread > 0 ? std::to_string(pick(spread) - spread / 3) : terms[pick(5)];
        const std::string due = due_kind == 0   ? odd[pick(5)]
                                : due_kind == 1 ? "date(" + day + ", '+30 days') || 'T00:00'"
                                                : "date(" + day + ", '" + lag + " days')";
        const bool fee = pick(6) == 0;
        sql += "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, total, amount_paid, "
               "balance_due, late_fee_amount, late_fee_applied_at) VALUES ('L-" + std::to_string(i) + "', " +
               std::to_string(1 + pick(2)) + ", " + dated + ", " + due + ", '" + statuses[pick(7)] + "', " +
               std::to_string(total) + ", " + (owed_kind == 2 ? std::to_string(total / 2) : "0") + ", " + balance +
               ", " + (fee ? "5" : (pick(2) ? "0" : "NULL")) + ", " + (fee && pick(2) ? "'2026-02-20'" : "NULL") +
               ");";
    }
    return sql + "COMMIT;";
}

// Every page of the overdue invoices in the list's order, read lag by lag,
// is that page of the whole list's overdue rows (each status as of the day,
// in the list's order); and so it is, read the general way, where the book
// has more lags than are read one by one or an index it names is held back.
TEST(InvoiceOverdueReads, EveryPageByLagEqualsTheWholeListsOverdueRows) {
    struct Book {
        const char* what;
        int spread;  // days of lags, or 0 for a few terms
        const char* held;  // an index dropped, or nullptr
        bool by_lag;  // read lag by lag
    };
    const Book books[] = {
        {"a few terms", 0, nullptr, true},
        {"as many lags as are read one by one", 64, nullptr, true},
        {"more lags than are read one by one", 201, nullptr, false},
        {"the index held back", 0, "qv_perf_invoices_owing_lag", false},
        {"the marks' index held back", 0, "qv_perf_invoices_standing_as_of", false},
    };
    for (const Book& book : books)
        for (unsigned seed = 1; seed <= 3; ++seed) {
            std::mt19937 rng(seed);
            test::CompanyDb company;
            company.exec(lagged_invoices(rng, 300, book.spread));
            if (seed == 2) company.exec("ANALYZE");
            auto g = db::lock_connection(company.db());
            if (book.held) {
                ASSERT_TRUE(g->exec_batch("DROP INDEX " + std::string(book.held)));
            }
            for (const char* today : {"2026-01-25", "2026-02-05", "2026-02-20", "2026-03-10", "2026-05-01"}) {
                const std::string at = std::string(book.what) + ", seed " + std::to_string(seed) + ", " + today;
                auto whole = list_invoice_rows(g.conn(), {}, today);
                ASSERT_TRUE(whole) << whole.error().message();
                std::vector<models::InvoiceListRow> overdue;
                for (const auto& row : *whole)
                    if (row.status == models::InvoiceStatus::Overdue) overdue.push_back(row);
                const auto same = [&](const std::vector<models::InvoiceListRow>& got, std::size_t from,
                                      const std::string& where) {
                    const std::size_t to = std::min(overdue.size(), from + got.size());
                    ASSERT_EQ(got.size(), to - from) << where;
                    for (std::size_t k = 0; k < got.size(); ++k) {
                        EXPECT_EQ(got[k].id, overdue[from + k].id) << where << ", row " << k;
                        EXPECT_EQ(got[k].status, models::InvoiceStatus::Overdue) << where;
                        EXPECT_EQ(got[k].invoice_date, overdue[from + k].invoice_date) << where;
                        EXPECT_EQ(got[k].balance_due, overdue[from + k].balance_due) << where;
                        EXPECT_EQ(got[k].home_balance_due, overdue[from + k].home_balance_due) << where;
                    }
                };
                models::InvoiceFilter f;
                f.overdue_only = true;
                {
                    auto all = list_invoice_rows(g.conn(), f, today);
                    ASSERT_TRUE(all) << all.error().message();
                    EXPECT_EQ(all->size(), overdue.size()) << at;
                    same(*all, 0, at + ", every row");
                }
                f.page = 1;
                f.per_page = 5;
                const auto ran =
                    test::statements_run(g.conn(), [&] { ASSERT_TRUE(list_invoice_rows(g.conn(), f, today)); });
                const bool read_by_lag = std::any_of(ran.begin(), ran.end(), [](const std::string& sql) {
                    return !sql.starts_with("WITH RECURSIVE lags(l)") &&
                           sql.find("INDEXED BY qv_perf_invoices_owing_lag") != std::string::npos;
                });
                EXPECT_EQ(read_by_lag, book.by_lag) << at;
                for (const std::int64_t per_page : {1, 5, 37, 100}) {
                    f.per_page = per_page;
                    for (std::int64_t page = 1;; ++page) {
                        f.page = page;
                        const std::string where = at + ", page " + std::to_string(page) + " of " +
                                                  std::to_string(per_page);
                        auto rows = list_invoice_rows(g.conn(), f, today);
                        ASSERT_TRUE(rows) << where << ": " << rows.error().message();
                        const auto from = static_cast<std::size_t>((page - 1) * per_page);
                        if (from >= overdue.size()) {
                            EXPECT_TRUE(rows->empty()) << where;
                            break;
                        }
                        EXPECT_EQ(rows->size(), std::min<std::size_t>(static_cast<std::size_t>(per_page),
                                                                      overdue.size() - from))
                            << where;
                        same(*rows, from, where);
                    }
                }
            }
        }
}

}  // namespace
}  // namespace qv::repo
