// The customer list and the invoice list by customer name walk an index of
// the very name they order by: on random books their pages hold the rows,
// in the order, that the earlier plans (the same order sorted from every
// row, with the name indexes gone) gave, and with and without planner
// statistics a page sorts nothing (the customer list, of every customer or
// of the active ones) or only the invoices of customers of one name (the
// invoice list).
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "models/sales/customer.hpp"
#include "models/sales/invoice.hpp"
#include "repositories/sales/customer_rows.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "support/company_db.hpp"
#include "support/statement_plans.hpp"

namespace qv::repo {
namespace {

// Customers with names of every shape: company or person or both or none,
// blanks around them, names equal but for case.
std::string name_books(unsigned seed) {
    std::mt19937 rng(seed);
    const char* const companies[] = {"'Acme'", "'acme'", "' Bolt'", "''", "NULL", "'Zed'", "'bolt'"};
    const char* const firsts[] = {"'Ann'", "NULL", "'bob'", "''", "'Al'"};
    const char* const lasts[] = {"'Lee'", "NULL", "'ng'", "'Ng'"};
    std::string sql = "BEGIN;";
    for (int c = 0; c < 400; ++c)
        sql += std::string("INSERT INTO customers (company_name, first_name, last_name, email, is_active) VALUES (") +
               companies[rng() % 7] + ", " + firsts[rng() % 5] + ", " + lasts[rng() % 4] + ", 'c" +
               std::to_string(c) + "@x.test', " + std::to_string(rng() % 4 == 0 ? 0 : 1) + ");";
    for (int n = 0; n < 1500; ++n)
        sql += "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, total, balance_due) "
               "VALUES ('N-" + std::to_string(n) + "', " + std::to_string(1 + rng() % 400) +
               ", '2026-01-01', '2026-02-01', 'paid', 10, 0);";
    return sql + "COMMIT;";
}

std::vector<std::string> customer_page(db::Connection& conn, const models::CustomerFilter& f) {
    auto rows = query_customer_list(conn, f);
    EXPECT_TRUE(rows);
    std::vector<std::string> out;
    for (const auto& r : rows ? *rows : std::vector<models::CustomerListRow>{})
        out.push_back(std::to_string(r.id) + " " + r.display_name);
    return out;
}

std::vector<std::string> invoice_page(db::Connection& conn, const models::InvoiceFilter& f) {
    auto rows = list_invoice_rows(conn, f);
    EXPECT_TRUE(rows);
    std::vector<std::string> out;
    for (const auto& r : rows ? *rows : std::vector<models::InvoiceListRow>{})
        out.push_back(std::to_string(r.id) + " " + r.customer_name);
    return out;
}

// The earlier invoice list by customer: every invoice left-joined to its
// customer, sorted on the name.
std::vector<std::string> earlier_invoice_page(db::Connection& conn, bool asc, int page) {
    const std::string dir = asc ? " ASC" : " DESC";
    auto r = conn.query_all(
        "SELECT i.id, COALESCE(NULLIF(TRIM(c.company_name), ''), NULLIF(TRIM(COALESCE(c.first_name, '') || ' ' || "
        "COALESCE(c.last_name, '')), ''), '') as customer_name FROM invoices i LEFT JOIN customers c ON c.id = "
        "i.customer_id ORDER BY customer_name COLLATE NOCASE" + dir + ", i.id" + dir + " LIMIT 50 OFFSET " +
            std::to_string((page - 1) * 50),
        [](db::Stmt& st) { return std::to_string(st.get_int64(0)) + " " + st.get_text(1); });
    EXPECT_TRUE(r);
    return r ? *r : std::vector<std::string>{};
}

std::vector<models::CustomerFilter> customer_filters() {
    std::vector<models::CustomerFilter> out;
    for (int page : {1, 3, 8}) {
        models::CustomerFilter f;
        f.page = page;
        f.per_page = 50;
        out.push_back(f);
        f.is_active = true;
        out.push_back(f);
        f.is_active = false;
        out.push_back(f);
        f.search = "b";
        out.push_back(f);
        f.is_active.reset();
        f.search = "b";
        out.push_back(f);
    }
    out.emplace_back();  // every customer
    return out;
}

// The plan of the one statement `run` prepares.
template <class Run>
std::string plan_of(db::Connection& conn, Run run) {
    const auto ran = test::statements_run(conn, run);
    EXPECT_EQ(ran.size(), 1u);
    return ran.empty() ? std::string() : test::statement_plan(conn, ran.front());
}

TEST(NameOrderPages, RandomBooksPageAsTheEarlierSortsDid) {
    const auto customers = customer_filters();
    for (unsigned seed = 1; seed <= 3; ++seed) {
        test::CompanyDb indexed, sorted;
        indexed.exec(name_books(seed));
        sorted.exec(name_books(seed));
        sorted.exec("DROP INDEX qv_perf_customers_list_order; DROP INDEX qv_perf_customers_listed_name; "
                    "DROP INDEX qv_perf_customers_active_listed;");
        auto a = db::lock_connection(indexed.db());
        auto b = db::lock_connection(sorted.db());
        for (std::size_t k = 0; k < customers.size(); ++k)
            EXPECT_EQ(customer_page(a.conn(), customers[k]), customer_page(b.conn(), customers[k]))
                << "seed " << seed << ", customer filter " << k;
        for (bool asc : {true, false})
            for (int page : {1, 4, 30}) {
                models::InvoiceFilter f;
                f.sort_by = "customer";
                f.sort_dir = asc ? "asc" : "desc";
                f.page = page;
                f.per_page = 50;
                EXPECT_EQ(invoice_page(a.conn(), f), earlier_invoice_page(b.conn(), asc, page))
                    << "seed " << seed << ", " << f.sort_dir.value() << " page " << page;
            }
    }
}

TEST(NameOrderPages, PagesWalkTheNameIndexes) {
    test::CompanyDb book;
    book.exec(name_books(9));
    for (const char* statistics : {"without statistics", "with statistics"}) {
        if (std::string(statistics) == "with statistics") book.exec("ANALYZE");
        auto g = db::lock_connection(book.db());
        models::CustomerFilter c;
        c.page = 3;
        c.per_page = 50;
        const std::string customers = plan_of(g.conn(), [&] { (void)query_customer_list(g.conn(), c); });
        EXPECT_NE(customers.find("SCAN c USING INDEX qv_perf_customers_list_order"), std::string::npos)
            << statistics << ":\n" << customers;
        // The active customers' page reads them in the list's order, the
        // filter first, sorting nothing, from the index alone (no customer
        // row), and each one's credits likewise.
        c.is_active = true;
        const std::string active = plan_of(g.conn(), [&] { (void)query_customer_list(g.conn(), c); });
        const std::string finding = active.substr(0, active.find("SCAN c\n"));
        EXPECT_NE(finding.find("SEARCH c USING COVERING INDEX qv_perf_customers_active_listed (is_active=?)"),
                  std::string::npos)
            << statistics << ":\n" << active;
        EXPECT_NE(active.find("SEARCH cc USING COVERING INDEX qv_perf_customer_credits_customer_open (customer_id=?)"),
                  std::string::npos)
            << statistics << ":\n" << active;
        EXPECT_EQ(finding.find("TEMP B-TREE"), std::string::npos) << statistics << ":\n" << active;
        models::InvoiceFilter i;
        i.sort_by = "customer";
        i.page = 2;
        i.per_page = 50;
        const std::string invoices = plan_of(g.conn(), [&] { (void)list_invoice_rows(g.conn(), i); });
        EXPECT_NE(invoices.find("SCAN c USING INDEX qv_perf_customers_listed_name"), std::string::npos)
            << statistics << ":\n" << invoices;
        EXPECT_NE(invoices.find("RIGHT PART OF ORDER BY"), std::string::npos) << statistics << ":\n" << invoices;
    }
}

}  // namespace
}  // namespace qv::repo
