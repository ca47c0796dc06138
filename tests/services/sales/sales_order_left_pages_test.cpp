// The order list's pages by what is left to invoice read the figures the
// file keeps: another open of the books (a later start, another process)
// reads them as they are, writing nothing; a write on any connection is
// followed, its few orders merged into the page, many kept first; where they
// cannot be kept (a figure that is not a number, a transaction still open)
// every order's figure is worked out and nothing is kept half; and a page
// walks an index of the figure in each filter.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "db/change_mark.hpp"
#include "db/connection.hpp"
#include "models/sales/sales_order_args.hpp"
#include "services/sales/sales_orders.hpp"
#include "support/invoice_company.hpp"

namespace qv::test {
namespace {

using Row = std::tuple<std::int64_t, double, std::string, std::string>;

std::vector<Row> rows_of(const std::vector<models::SalesOrderSummary>& rows) {
    std::vector<Row> out;
    for (const auto& r : rows) out.emplace_back(r.id, r.uninvoiced_total, r.order_number, r.customer_name);
    return out;
}

// Orders 1..40 of two customers (more than a page merges); some figures tie, some invoiced in part,
// two closed; order 3 invoiced (its invoice not void).
struct LeftCompany : InvoiceCompany {
    std::int64_t second = 0;
    LeftCompany() {
        exec("INSERT INTO customers (company_name) VALUES ('Birch')");
        second = scalar_int("SELECT MAX(id) FROM customers");
        exec("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 40) INSERT INTO sales_orders "
             "(id, order_number, customer_id, order_date, status, subtotal, total) SELECT k, 'SO-' || k, CASE WHEN k "
             "% 3 = 0 THEN " + std::to_string(second) + " ELSE " + std::to_string(customer_id) +
             " END, '2026-03-01', CASE WHEN k % 7 = 0 THEN 'closed' WHEN k % 4 = 0 THEN 'partially_invoiced' ELSE "
             "'open' END, 10 * (k % 5 + 1), 10 * (k % 5 + 1) FROM n");
        exec("INSERT INTO sales_order_line_items (sales_order_id, line_order, description, quantity, "
             "quantity_invoiced, unit_price, line_total) SELECT id, 0, 'Goods', total / 10, CASE WHEN id % 4 = 0 "
             "THEN 1 ELSE 0 END, 10, total FROM sales_orders");
        exec("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, subtotal, total, "
             "balance_due, sales_order_id) SELECT 'INV-3', customer_id, '2026-03-02', '2026-03-10', 'sent', 10, 10, "
             "10, 3 FROM sales_orders WHERE id = 3");
    }
    static models::SalesOrderFilter filter(const char* dir, bool open_only, std::optional<std::int64_t> customer,
                                           std::optional<std::int64_t> page = std::nullopt) {
        models::SalesOrderFilter f;
        f.sort_by = "left";
        f.sort_dir = dir;
        f.open_only = open_only;
        f.customer_id = customer;
        if (page) {
            f.page = *page;
            f.per_page = 4;
        }
        return f;
    }
    // Every page of every filter, both ways, on `books`, against the whole
    // list read there.
    void expect_pages(db::Database& books, const std::string& step) {
        for (const std::optional<std::int64_t> customer : {std::optional<std::int64_t>{}, std::optional(second)})
            for (const bool open_only : {false, true})
                for (const char* dir : {"desc", "asc"}) {
                    const std::string name = step + " " + dir + (open_only ? " open" : "") + (customer ? " one" : "");
                    auto whole = sales::query_sales_orders(books, filter(dir, open_only, customer));
                    ASSERT_TRUE(whole) << name;
                    std::vector<Row> got;
                    for (std::int64_t page = 1; page <= 1 + static_cast<std::int64_t>(whole->size()) / 4; ++page) {
                        auto rows = sales::query_sales_orders(books, filter(dir, open_only, customer, page));
                        ASSERT_TRUE(rows) << name << " page " << page;
                        for (auto& r : rows_of(*rows)) got.push_back(r);
                    }
                    EXPECT_EQ(got, rows_of(*whole)) << name;
                }
    }
};

TEST(SalesOrderLeftPages, AnotherOpenReadsTheKeptFiguresAndFollowsEveryConnectionsWrites) {
    LeftCompany co;
    co.expect_pages(co.db(), "first");
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM qv_perf_orderleft_stale"), 0);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM qv_perf_orderleft_figures"), 40);
    auto folder = db::database_folder(co.db());
    ASSERT_TRUE(folder);
    auto later = db::open_company_database((*folder / "ledger.db").string());
    ASSERT_TRUE(later);
    {
        // A later open's first page reads what the earlier one kept.
        const db::ThreadWriteWatch writes;
        ASSERT_TRUE(sales::query_sales_orders(**later, LeftCompany::filter("desc", false, std::nullopt, 1)));
        EXPECT_FALSE(writes.wrote());
    }
    co.expect_pages(**later, "a later open");
    // Written on the later open, read on the first; and back.
    {
        auto g = db::lock_connection(**later);
        ASSERT_TRUE(g->exec_batch("UPDATE sales_order_line_items SET quantity = quantity + 6 WHERE sales_order_id = 5; "
                                  "UPDATE invoices SET status = 'void' WHERE sales_order_id = 3"));
    }
    co.expect_pages(co.db(), "written by the later open");
    co.exec("UPDATE sales_orders SET status = 'closed' WHERE id = 1; UPDATE sales_orders SET customer_id = " +
            std::to_string(co.second) + " WHERE id = 2");
    co.expect_pages(**later, "written by the first");
    // A write on a plain connection of the file (the triggers are the file's).
    {
        auto plain = db::open_configured_connection((*folder / "ledger.db").string());
        ASSERT_TRUE(plain);
        ASSERT_TRUE((*plain)->exec_batch("DELETE FROM sales_order_line_items WHERE sales_order_id = 8"));
    }
    co.expect_pages(**later, "written elsewhere");
    // A few stale orders are merged into each page, not kept; many are kept
    // by the next page.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM qv_perf_orderleft_stale"), 5);
    co.exec("UPDATE sales_order_line_items SET unit_price = unit_price + 1");
    co.expect_pages(co.db(), "every order written");
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM qv_perf_orderleft_stale"), 0);
    co.expect_pages(**later, "every order written, on the later open");
}

TEST(SalesOrderLeftPages, FiguresThatCannotBeKeptAreWorkedOutAndNothingIsKeptHalf) {
    LeftCompany co;
    co.expect_pages(co.db(), "kept");
    // Order 6's figure is not a number: an endless line less its discount
    // (the other customer's, so the first's list still sorts).
    co.exec("UPDATE sales_orders SET discount_percent = 10 WHERE id = 6; UPDATE sales_order_line_items SET "
            "unit_price = 1e308, quantity = 10 WHERE sales_order_id = 6; UPDATE sales_order_line_items SET quantity "
            "= quantity + 1 WHERE sales_order_id = 1");
    const auto kept = [&] {
        auto g = db::lock_connection(co.db());
        auto r = g->query_all("SELECT order_id, left_amount FROM qv_perf_orderleft_figures ORDER BY order_id",
                              [](db::Stmt& s) { return std::pair(s.get_int64(0), s.get_double(1)); });
        EXPECT_TRUE(r);
        return r ? *r : std::vector<std::pair<std::int64_t, double>>{};
    };
    const auto before = kept();
    for (const char* dir : {"desc", "asc"}) {
        auto whole = sales::query_sales_orders(co.db(), LeftCompany::filter(dir, false, co.customer_id));
        auto page = sales::query_sales_orders(co.db(), LeftCompany::filter(dir, false, co.customer_id, 1));
        ASSERT_TRUE(whole && page);
        ASSERT_GE(whole->size(), 4u);
        EXPECT_EQ(rows_of(*page), rows_of({whole->begin(), whole->begin() + 4})) << dir;
    }
    EXPECT_EQ(kept(), before);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM qv_perf_orderleft_stale"), 2);
    // So too when every order is to be kept again: nothing is.
    co.exec("UPDATE sales_order_line_items SET quantity = quantity + 1 WHERE sales_order_id <> 6");
    ASSERT_TRUE(sales::query_sales_orders(co.db(), LeftCompany::filter("desc", false, co.customer_id, 1)));
    EXPECT_EQ(kept(), before);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM qv_perf_orderleft_stale"), 40);
    // Mended, the figures are kept again.
    co.exec("UPDATE sales_order_line_items SET unit_price = 10 WHERE sales_order_id = 6");
    co.expect_pages(co.db(), "mended");
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM qv_perf_orderleft_stale"), 0);
    // Inside a transaction a page is worked out and nothing is kept.
    co.exec("UPDATE sales_order_line_items SET quantity = quantity + 1 WHERE sales_order_id = 2");
    Status inside = db::with_transaction(co.db(), [&](db::Connection&) -> Status {
        auto page = sales::query_sales_orders(co.db(), LeftCompany::filter("desc", false, std::nullopt, 1));
        EXPECT_TRUE(page);
        return {};
    });
    ASSERT_TRUE(inside);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM qv_perf_orderleft_stale"), 1);
    co.expect_pages(co.db(), "after the transaction");
}

// The statements a call runs on the company's connection.
struct Statements {
    std::vector<std::string> sql;
    static int on_statement(unsigned, void* self, void* stmt, void*) {
        static_cast<Statements*>(self)->sql.push_back(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
        return 0;
    }
};
// How many statements a call ran that read the orders or their figures.
std::size_t order_reads_of(db::Database& books, const models::SalesOrderFilter& f,
                           std::vector<models::SalesOrderSummary>* rows = nullptr) {
    Statements traced;
    sqlite3* raw = books.unlocked_connection().raw();
    sqlite3_trace_v2(raw, SQLITE_TRACE_STMT, &Statements::on_statement, &traced);
    auto r = sales::query_sales_orders(books, f);
    sqlite3_trace_v2(raw, 0, nullptr, nullptr);
    EXPECT_TRUE(r);
    if (rows && r) *rows = std::move(*r);
    return static_cast<std::size_t>(std::count_if(traced.sql.begin(), traced.sql.end(), [](const std::string& sql) {
        return sql.find("sales_orders") != std::string::npos || sql.find("orderleft_figures") != std::string::npos;
    }));
}

// A page asked again is given again, reading neither orders nor figures,
// until something it shows or reads is written, on any connection: an order
// line, a customer's name, an invoice's line; a write rolled back leaves it
// as it was; a write elsewhere (a vendor) leaves it.
TEST(SalesOrderLeftPages, APageAskedAgainIsGivenAgainUntilAnythingItShowsIsWritten) {
    LeftCompany co;
    auto folder = db::database_folder(co.db());
    ASSERT_TRUE(folder);
    auto plain = db::open_configured_connection((*folder / "ledger.db").string());
    ASSERT_TRUE(plain);
    const auto f = LeftCompany::filter("desc", false, std::nullopt, 1);
    const auto again = [&](const std::string& step) {
        std::vector<models::SalesOrderSummary> rows;
        EXPECT_EQ(order_reads_of(co.db(), f, &rows), 0u) << step;
        auto whole = sales::query_sales_orders(co.db(), LeftCompany::filter("desc", false, std::nullopt));
        ASSERT_TRUE(whole);
        whole->resize(std::min<std::size_t>(whole->size(), 4));
        EXPECT_EQ(rows_of(rows), rows_of(*whole)) << step;
    };
    ASSERT_TRUE(sales::query_sales_orders(co.db(), f));
    again("asked again");
    co.exec("INSERT INTO vendors (company_name) VALUES ('Vendor')");
    again("a vendor written");
    co.exec("UPDATE customers SET notes = 'seen' WHERE id = " + std::to_string(co.customer_id));
    again("a customer's notes written");
    co.exec("UPDATE customers SET company_name = 'Zephyr' WHERE id = " + std::to_string(co.customer_id));
    EXPECT_GT(order_reads_of(co.db(), f), 0u);
    again("a customer renamed, asked again");
    ASSERT_TRUE((*plain)->exec_batch("UPDATE customers SET company_name = 'Alder' WHERE id = " +
                                     std::to_string(co.customer_id)));
    EXPECT_GT(order_reads_of(co.db(), f), 0u);
    ASSERT_TRUE((*plain)->exec_batch("UPDATE sales_order_line_items SET quantity = quantity + 9 WHERE "
                                     "sales_order_id = 7"));
    EXPECT_GT(order_reads_of(co.db(), f), 0u);
    again("an order line written elsewhere, asked again");
    ASSERT_TRUE((*plain)->exec_batch("INSERT INTO invoice_line_items (invoice_id, description, quantity, unit_price, "
                                     "line_total, tax_amount) SELECT id, 'Taxed', 1, 1, 1, 0.5 FROM invoices WHERE "
                                     "sales_order_id = 3"));
    EXPECT_GT(order_reads_of(co.db(), f), 0u);
    ASSERT_TRUE((*plain)->exec_batch("BEGIN; UPDATE sales_order_line_items SET quantity = quantity + 50 WHERE "
                                     "sales_order_id = 9; ROLLBACK"));
    again("a write rolled back");
}

constexpr const char* kKilledKeepingPath = "QV_ORDERLEFT_KILLED_KEEPING";

// Run only as the child of the test below: opens the file and asks a page by
// what is left, killing itself part way through keeping the figures.
TEST(SalesOrderLeftPages, KeepingKilledPartWayChild) {
    const char* path = std::getenv(kKilledKeepingPath);
    if (!path) GTEST_SKIP() << "the killed keeping of the next test; runs only as its child";
    auto books = db::open_company_database(path);
    if (!books) _exit(3);
    static int steps = 0;
    sqlite3_progress_handler(
        (*books)->unlocked_connection().raw(), 100,
        [](void*) {
            if (++steps > 30) raise(SIGKILL);
            return 0;
        },
        nullptr);
    (void)sales::query_sales_orders(**books, LeftCompany::filter("desc", false, std::nullopt, 1));
    _exit(4);  // the figures were kept before the kill
}

// Keeping the figures stopped part way (an interrupt, as a stop signal
// leaves a statement) or killed part way (the process gone) leaves them as
// they were: the page is worked out from every order, and a later page
// keeps them whole.
TEST(SalesOrderLeftPages, KeepingStoppedOrKilledPartWayLeavesTheFiguresAsTheyWere) {
    LeftCompany co;
    const auto figures = [](db::Connection& c) {
        auto n = c.query_row("SELECT (SELECT COUNT(*) FROM qv_perf_orderleft_figures) || '/' || (SELECT COUNT(*) "
                             "FROM qv_perf_orderleft_stale)",
                             [](db::Stmt& st) { return st.get_text(0); });
        EXPECT_TRUE(n);
        return n ? *n : std::string();
    };
    EXPECT_EQ(figures(db::lock_connection(co.db()).conn()), "0/40");
    {
        static int steps = 0;
        steps = 0;
        sqlite3_progress_handler(
            co.db().unlocked_connection().raw(), 100, [](void*) { return ++steps == 30 ? 1 : 0; }, nullptr);
        auto page = sales::query_sales_orders(co.db(), LeftCompany::filter("desc", false, std::nullopt, 1));
        sqlite3_progress_handler(co.db().unlocked_connection().raw(), 0, nullptr, nullptr);
        EXPECT_GT(steps, 30) << "the page ended before it was stopped";
        ASSERT_TRUE(page) << page.error().message();
        auto whole = sales::query_sales_orders(co.db(), LeftCompany::filter("desc", false, std::nullopt));
        ASSERT_TRUE(whole);
        whole->resize(4);
        EXPECT_EQ(rows_of(*page), rows_of(*whole));
        EXPECT_EQ(figures(db::lock_connection(co.db()).conn()), "0/40");
        EXPECT_TRUE(db::lock_connection(co.db()).conn().autocommit());
    }
    auto folder = db::database_folder(co.db());
    ASSERT_TRUE(folder);
    const std::string path = (*folder / "killed.db").string();
    ASSERT_TRUE(db::lock_connection(co.db())->execute("VACUUM INTO ?1", path));
    const std::string env = std::string(kKilledKeepingPath) + "=" + path;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char* const argv[] = {const_cast<char*>("quorvane_tests"),
                              const_cast<char*>("--gtest_filter=SalesOrderLeftPages.KeepingKilledPartWayChild"),
                              nullptr};
        char* const envp[] = {const_cast<char*>(env.c_str()), nullptr};
        execve("/proc/self/exe", argv, envp);
        _exit(5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was not killed part way: " << status;
    auto reopened = db::open_company_database(path);
    ASSERT_TRUE(reopened) << reopened.error().message;
    EXPECT_EQ(figures(db::lock_connection(**reopened).conn()), "0/40");
    co.expect_pages(**reopened, "after the kill");
    EXPECT_EQ(figures(db::lock_connection(**reopened).conn()), "40/0");
}

TEST(SalesOrderLeftPages, APageWalksAnIndexOfTheFigureInEachFilter) {
    LeftCompany co;
    struct Traced {
        std::vector<std::string> sql;
        static int on_statement(unsigned, void* self, void* stmt, void*) {
            const std::string text = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
            if (text.find("FROM qv_perf_orderleft_figures") != std::string::npos)
                static_cast<Traced*>(self)->sql.push_back(text);
            return 0;
        }
    };
    for (const std::optional<std::int64_t> customer : {std::optional<std::int64_t>{}, std::optional(co.second)})
        for (const bool open_only : {false, true})
            for (const char* dir : {"desc", "asc"}) {
                ASSERT_TRUE(sales::query_sales_orders(co.db(), LeftCompany::filter(dir, open_only, customer, 1)));
                const auto f = LeftCompany::filter(dir, open_only, customer, 2);
                Traced traced;
                sqlite3* raw = co.db().unlocked_connection().raw();
                sqlite3_trace_v2(raw, SQLITE_TRACE_STMT, &Traced::on_statement, &traced);
                ASSERT_TRUE(sales::query_sales_orders(co.db(), f));
                sqlite3_trace_v2(raw, 0, nullptr, nullptr);
                ASSERT_EQ(traced.sql.size(), 1u);
                auto g = db::lock_connection(co.db());
                auto plan = g->query_all("EXPLAIN QUERY PLAN " + traced.sql[0],
                                         [](db::Stmt& st) { return st.get_text(3); }, f.customer_id);
                ASSERT_TRUE(plan);
                std::string text;
                for (const auto& p : *plan) text += p + "; ";
                EXPECT_EQ(text.find("TEMP B-TREE"), std::string::npos) << text;
                EXPECT_NE(text.find("qv_perf_orderleft_"), std::string::npos) << text;
            }
}

}  // namespace
}  // namespace qv::test
