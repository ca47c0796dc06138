// The customer list of the active (or the retired) customers reads its page
// and each page customer's credits from indexes alone: on random books
// (customers of every name shape, numbers, mails and phones; invoices in
// home and other currencies, paid in part; credits open, applied, refunded
// and void) every page, with and without a search, holds the very rows,
// every field of them, that the same book gives with those indexes gone
// (each customer and credit read from its row).
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "models/sales/customer.hpp"
#include "repositories/sales/customer_rows.hpp"
#include "support/company_db.hpp"

namespace qv::repo {
namespace {

// Builds one SQL script from the seed alone, so calling it twice with the same seed fills two
// databases with the same book.
std::string customer_books(unsigned seed) {
    std::mt19937 rng(seed);
    // The entries are finished SQL literals with their quotes, so that NULL can stand among them.
    // Names differing in case, a leading space, an empty name and NULL exercise the sorting and
    // the fallback to the person's name.
    const char* const companies[] = {"'Acme'", "'acme'", "' Bolt'", "''", "NULL", "'Zed'", "'Smith & Co'"};
    const char* const people[] = {"'Ann'", "NULL", "'bob'", "''", "'Lee'", "'smith'"};
    // Gives NULL about one time in three, otherwise the quoted text. The text goes in unescaped,
    // so it must not hold a quote.
    const auto opt = [&](const std::string& v) { return rng() % 3 == 0 ? std::string("NULL") : "'" + v + "'"; };
    std::string sql = "BEGIN;";
    const int customers = 300;
    for (int c = 0; c < customers; ++c)
        sql += std::string("INSERT INTO customers (customer_number, company_name, first_name, last_name, email, phone, "
                           "is_active) VALUES (") +
               opt("K-" + std::to_string(c)) + ", " + companies[rng() % 7] + ", " + people[rng() % 6] + ", " +
               people[rng() % 6] + ", " + opt("c" + std::to_string(c) + "@smith.test") + ", " +
               opt("555-" + std::to_string(rng() % 10000)) + ", " + std::to_string(rng() % 4 == 0 ? 0 : 1) + ");";
    const char* const statuses[] = {"draft", "sent", "partial", "paid", "overdue", "void"};
    // The rate 1 is listed twice to be drawn more often; NULL and 0 are the edge cases of a
    // missing and a zero rate.
    const char* const rates[] = {"1", "1", "1.25", "0.9137", "NULL", "0"};
    // Customers were inserted without ids, so the range 1 to 300 relies on SQLite numbering them
    // from 1 in an empty table.
    for (int n = 0; n < 1200; ++n) {
        sql += "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, total, balance_due, "
               "exchange_rate, late_fee_amount) VALUES ('N-" + std::to_string(n) + "', " +
               std::to_string(1 + rng() % customers) + ", '2026-01-01', '2026-02-01', '" + statuses[rng() % 6] +
               "', 100.25, " + std::to_string(rng() % 10000) + "." + std::to_string(rng() % 100) + ", " +
               rates[rng() % 6] + ", " + (rng() % 5 == 0 ? "2.5" : "NULL") + ");";
        // last_insert_rowid() means the invoice inserted just before, so the payment has to follow
        // it directly in the script.
        if (rng() % 3 == 0)
            sql += "INSERT INTO payments (invoice_id, payment_date, amount) VALUES (last_insert_rowid(), "
                   "'2026-01-15', " + std::to_string(1 + rng() % 60) + ".33);";
    }
    // An open credit can be slightly overused: 10.1 less 9.7 applied and 2 refunded leaves -1.6.
    for (int n = 0; n < 200; ++n)
        sql += "INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount, applied_amount, "
               "refunded_amount, status) VALUES ('C-" + std::to_string(n) + "', " +
               std::to_string(1 + rng() % customers) + ", '2026-01-01', " + std::to_string(10 + rng() % 90) + ".1, " +
               std::to_string(rng() % 10) + ".7, " + std::to_string(rng() % 3) + ", '" +
               (rng() % 4 ? "open" : "void") + "');";
    return sql + "COMMIT;";
}

// Every field of each row, the balance to the last bit.
std::vector<std::string> whole_page(db::Connection& conn, const models::CustomerFilter& f) {
    // A failed query is recorded as a test failure, then treated as an empty page so that the loop
    // below has a list to walk.
    auto rows = query_customer_list(conn, f);
    EXPECT_TRUE(rows);
    std::vector<std::string> out;
    for (const auto& r : rows ? *rows : std::vector<models::CustomerListRow>{}) {
        char balance[40];
        // The %a format writes the double exactly in hexadecimal. std::to_string would round to
        // six decimals and hide a difference in the last bits.
        std::snprintf(balance, sizeof balance, "%a", r.balance_due);
        out.push_back(std::to_string(r.id) + "|" + r.customer_number.value_or("-") + "|" + r.display_name + "|" +
                      r.email.value_or("-") + "|" + r.phone.value_or("-") + "|" + (r.is_active ? "1" : "0") + "|" +
                      balance);
    }
    return out;
}

TEST(ActiveCustomerPages, RandomBooksGiveTheRowsTheTableGave) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
        test::CompanyDb indexed, plain;
        indexed.exec(customer_books(seed));
        plain.exec(customer_books(seed));
        // The indexes go after the same script has run, so the two databases differ in their
        // indexes and not in their rows.
        plain.exec("DROP INDEX qv_perf_customers_active_listed; DROP INDEX qv_perf_customer_credits_customer_open;");
        auto a = db::lock_connection(indexed.db());
        auto b = db::lock_connection(plain.db());
        for (bool active : {true, false})
            for (const char* search : {"", "smi"})
                for (auto [page, per] : {std::pair{0, 0}, {1, 40}, {3, 40}, {2, 100}, {30, 9}}) {
                    // The pair {0, 0} leaves both page fields unset and asks for the whole list.
                    // Page 30 of 9 skips 261 rows, which is probably past the end, as about a
                    // quarter of the 300 customers are retired.
                    models::CustomerFilter f;
                    f.is_active = active;
                    if (*search) f.search = search;
                    if (per) {
                        f.page = page;
                        f.per_page = per;
                    }
                    const auto got = whole_page(a.conn(), f);
                    EXPECT_EQ(got, whole_page(b.conn(), f))
                        << "seed " << seed << (active ? ", active" : ", retired") << ", search '" << search
                        << "', page " << page << " of " << per;
                    // Two empty pages would also compare equal, so the first page without a search
                    // must hold rows.
                    if (page == 1 && !*search) {
                        EXPECT_FALSE(got.empty()) << "seed " << seed;
                    }
                }
    }
}

}  // namespace
}  // namespace qv::repo
