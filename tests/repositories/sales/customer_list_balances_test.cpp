// The customer list sums balances for its page's customers only; on random
// books every page, search and filter gives the rows and balances the
// earlier query (joining every invoice, then cutting the page) gave.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "models/sales/customer.hpp"
#include "repositories/sales/customer_rows.hpp"
#include "services/sales/customers.hpp"
#include "support/company_db.hpp"

namespace qv::repo {
namespace {

// The list before it cut the page first; `where` and `tail` as it built them.
std::string earlier_customer_list_sql(const std::string& where, const std::string& tail) {
    // The status test stands in the join condition, not in WHERE, so customers without a counted
    // invoice stay in the list with 0. A NULL status makes NOT IN yield NULL, so that invoice is
    // not summed. Credits are summed in a subquery because joining them would repeat each credit
    // once per invoice.
    return "SELECT c.id, c.customer_number, c.company_name, c.first_name, c.last_name, c.email, c.phone, "
           "c.is_active, ROUND(COALESCE(SUM(i.balance_due), 0) - (SELECT COALESCE(SUM(cc.amount - cc.applied_amount - "
           "COALESCE(cc.refunded_amount, 0)), 0) FROM customer_credits cc WHERE cc.customer_id = c.id "
           "AND cc.status != 'void'), 2) as balance_due FROM customers c "
           "LEFT JOIN invoices i ON i.customer_id = c.id AND i.status NOT IN ('draft', 'void') WHERE 1=1" +
           where +
           " GROUP BY c.id ORDER BY COALESCE(NULLIF(c.company_name, ''), c.last_name || ' ' || c.first_name) "
           "COLLATE NOCASE, c.id" +
           tail;
}

// The generated comparison checks the doubles for exact equality, so both queries must round to
// the same value.
struct ListedRow {
    std::int64_t id;
    double balance;
    bool operator==(const ListedRow&) const = default;
};

TEST(CustomerListBalances, RandomBooksGiveTheEarlierRowsAndBalances) {
    const char* const names[] = {"Acme", "acme", "Birch", "", "Zed & Co", "smith", "Smithers"};
    const char* const statuses[] = {"draft", "sent", "viewed", "partial", "paid", "overdue", "void"};
    for (unsigned seed = 1; seed <= 4; ++seed) {
        std::mt19937 rng(seed);
        test::CompanyDb company;
        std::string sql = "BEGIN;";
        const int customers = 40 + static_cast<int>(rng() % 40);
        for (int c = 0; c < customers; ++c) {
            // About a quarter of the values become NULL. A NULL first or last name makes the
            // joined sort name NULL too, so these customers tie and fall back to their id order.
            const auto opt = [&](const char* v) { return rng() % 4 == 0 ? std::string("NULL") : "'" + std::string(v) + "'"; };
            sql += "INSERT INTO customers (company_name, first_name, last_name, email, is_active) VALUES (" +
                   opt(names[rng() % 7]) + ", " + opt(names[rng() % 7]) + ", " + opt(names[rng() % 7]) + ", " +
                   opt("a@smith.test") + ", " + std::to_string(rng() % 4 != 0) + ");";
        }
        // Balances zero (as paid invoices have), NULL, negative, seven-figure
        // and small; now and then a NULL status.
        const auto balance = [&]() -> std::string {
            // Four draws in seven reach the default, which can add half a cent: 12345 / 100 +
            // 0.005 is 123.455. Such sums show any difference in how the two queries round to
            // cents.
            switch (rng() % 7) {
                case 0: return "0";
                case 1: return "NULL";
                case 2: return "-" + std::to_string(static_cast<double>(rng() % 10000) / 100.0);
                case 3: return std::to_string(1000000 + rng() % 9000000) + "." + std::to_string(10 + rng() % 90);
                default: return std::to_string(static_cast<double>(rng() % 100000) / 100.0 + 0.005 * (rng() % 3));
            }
        };
        for (int n = 0; n < 300; ++n)
            sql += "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, balance_due) "
                   "VALUES ('P-" + std::to_string(n) + "', " + std::to_string(1 + rng() % customers) +
                   ", '2026-01-01', '2026-01-31', " +
                   (rng() % 15 == 0 ? std::string("NULL") : "'" + std::string(statuses[rng() % 7]) + "'") + ", " +
                   balance() + ");";
        // The applied part is at most 49 of 50, so every open credit lowers its customer's balance
        // by at least 1, while void ones must not count.
        for (int n = 0; n < 30; ++n)
            sql += "INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount, applied_amount, "
                   "status) VALUES ('C-" + std::to_string(n) + "', " + std::to_string(1 + rng() % customers) +
                   ", '2026-01-01', 50, " + std::to_string(rng() % 50) + ", '" + (rng() % 5 ? "open" : "void") +
                   "');";
        company.exec(sql + "COMMIT;");

        // Describes one list twice: filter for the current query, where and tail as SQL text for
        // the earlier one. The two must be kept in step, or the comparison is between different
        // lists.
        struct Case {
            models::CustomerFilter filter;
            std::string where, tail;
        };
        std::vector<Case> cases;
        // There are 40 to 79 customers, so page 4, which skips 45, can be full, partly filled or
        // empty.
        for (std::int64_t page = 1; page <= 4; ++page) {
            models::CustomerFilter f;
            f.page = page;
            f.per_page = 15;
            cases.push_back({f, "", " LIMIT 15 OFFSET " + std::to_string((page - 1) * 15)});
        }
        cases.push_back({models::CustomerFilter{}, "", ""});
        models::CustomerFilter active;
        active.is_active = true;
        // With a page size but no page number the first page is meant, hence OFFSET 0 in the tail.
        active.per_page = 10;
        cases.push_back({active, " AND c.is_active = 1", " LIMIT 10 OFFSET 0"});
        models::CustomerFilter search;
        search.search = "smi";
        cases.push_back({search, " AND (c.company_name LIKE '%smi%' OR c.first_name LIKE '%smi%' OR c.last_name LIKE "
                                 "'%smi%' OR c.email LIKE '%smi%')",
                         ""});
        for (const auto& c : cases) {
            std::vector<ListedRow> earlier;
            {
                // The inner block gives the lock back before the service call below is handed the
                // same database.
                auto g = db::lock_connection(company.db());
                auto r = g->query_all(earlier_customer_list_sql(c.where, c.tail), [](db::Stmt& st) {
                    // Column 8 is balance_due, the ninth column of the earlier SELECT.
                    return ListedRow{st.get_int64(0), st.get_double(8)};
                });
                ASSERT_TRUE(r) << r.error().message;
                earlier = *r;
            }
            auto now = sales::query_customer_list(company.db(), c.filter);
            ASSERT_TRUE(now);
            std::vector<ListedRow> got;
            for (const auto& row : *now) got.push_back({row.id, row.balance_due});
            // The vectors are compared in order, so a customer in the wrong place fails as well as
            // a wrong balance.
            EXPECT_EQ(got, earlier) << "seed " << seed << c.where << c.tail;
        }
    }
}

// A page's balances read no invoice row: each customer's posted balances
// come from its run of the customer/standing/balance index; with and without
// planner statistics.
TEST(CustomerListBalances, PageBalancesReadOnlyTheInvoicesWithABalance) {
    std::string sql = "BEGIN;";
    for (int c = 1; c <= 200; ++c) sql += "INSERT INTO customers (company_name) VALUES ('C" + std::to_string(c) + "');";
    // Each customer's twenty invoices: sent, paid and draft in turn, the
    // sent and draft ones owing 25.
    for (int n = 0; n < 4000; ++n) {
        // Customer 1 gets n = 0, 200, 400 and so on. As 200 is not a multiple of 3, its statuses
        // run sent, draft, paid and repeat; twenty invoices hold seven sent ones, and 7 * 25 =
        // 175. Counting its seven drafts too would give 350.
        const char* const status[] = {"sent", "paid", "draft"};
        sql += "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, balance_due) "
               "VALUES ('P-" + std::to_string(n) + "', " + std::to_string(1 + n % 200) +
               ", '2026-01-01', '2026-01-31', '" + status[n % 3] + "', " + (n % 3 == 1 ? "0" : "25") + ");";
    }
    test::CompanyDb company;
    company.exec(sql + "COMMIT;");
    // The order matters: ANALYZE leaves its statistics in the database, so the pass without them
    // has to come first.
    for (const char* statistics : {"without statistics", "with statistics"}) {
        if (std::string(statistics) == "with statistics") company.exec("ANALYZE");
        auto g = db::lock_connection(company.db());
        std::vector<std::string> ran;
        // Records the text of each statement as it starts. SQLite takes a plain function pointer,
        // so the lambda cannot capture, and the vector travels through the context argument
        // instead.
        sqlite3_trace_v2(
            g.conn().raw(), SQLITE_TRACE_STMT,
            [](unsigned, void* out, void*, void* text) {
                static_cast<std::vector<std::string>*>(out)->push_back(static_cast<const char*>(text));
                return 0;
            },
            &ran);
        models::CustomerFilter f;
        f.per_page = 50;
        auto rows = query_customer_list(g.conn(), f);
        // Tracing ends here so that the EXPLAIN below is not recorded and the connection keeps no
        // pointer to ran, which is destroyed at the end of this pass.
        sqlite3_trace_v2(g.conn().raw(), 0, nullptr, nullptr);
        ASSERT_TRUE(rows);
        ASSERT_EQ(rows->size(), 50u);
        EXPECT_EQ(rows->front().balance_due, 175.0);  // C1: seven sent invoices
        // The page and its balances must come from a single statement; a query per customer would
        // be counted here. The check also makes ran.front() valid.
        ASSERT_EQ(ran.size(), 1u) << statistics;
        // Column 3 of EXPLAIN QUERY PLAN is the readable description of each step.
        auto plan = g->query_all("EXPLAIN QUERY PLAN " + ran.front(), [](db::Stmt& st) { return st.get_text(3); });
        ASSERT_TRUE(plan);
        std::vector<std::string> invoice_reads;
        // The invoices table goes by the alias i, so its steps are found by that letter between
        // spaces.
        for (const auto& row : *plan)
            if (row.find(" i ") != std::string::npos) invoice_reads.push_back(row);
        // Exactly one step may touch invoices. COVERING means that the index alone supplies the
        // needed columns, so no invoice row is fetched.
        EXPECT_EQ(invoice_reads,
                  std::vector<std::string>{"SEARCH i USING COVERING INDEX qv_perf_invoices_standing_customer_due (customer_id=?)"})
            << statistics;
    }
}

}  // namespace
}  // namespace qv::repo
