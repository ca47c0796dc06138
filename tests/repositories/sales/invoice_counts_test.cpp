// The invoice list's count: on random books (every status, due before, on
// and after the day, owing or settled, a late fee's mark) the count of each
// filter, statuses read as of the day or as stored, is the number of rows
// the unpaged list gives for it.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "models/sales/invoice.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "support/company_db.hpp"

namespace qv::repo {
namespace {

std::string invoice_books(unsigned seed) {
    std::mt19937 rng(seed);
    std::string sql = "BEGIN;";
    for (int c = 0; c < 5; ++c)
        sql += "INSERT INTO customers (company_name) VALUES ('" + std::string(c % 2 ? "Acme " : "Bolt ") +
               std::to_string(c) + "');";
    const char* const statuses[] = {"draft", "sent", "viewed", "partial", "paid", "overdue", "void"};
    const char* const dues[] = {"'2026-03-01'", "'2026-03-10'", "'2026-04-01'"};
    const char* const owed[] = {"100", "0", "0.004", "40"};
    for (int n = 0; n < 400; ++n)
        sql += "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, total, amount_paid, "
               "balance_due, late_fee_amount) VALUES ('N-" + std::to_string(n) + "', " + std::to_string(1 + rng() % 5) +
               ", date('2026-01-01', '+" + std::to_string(rng() % 60) + " days'), " + dues[rng() % 3] + ", '" +
               statuses[rng() % 7] + "', 100, 0, " + owed[rng() % 4] + ", " + (rng() % 8 == 0 ? "15" : "0") + ");";
    return sql + "COMMIT;";
}

TEST(InvoiceCounts, EachFiltersCountIsItsListsLength) {
    std::vector<models::InvoiceFilter> filters(9);
    filters[1].overdue_only = true;
    filters[2].status = "overdue";
    filters[3].status = "sent";
    filters[4].status = "paid";
    filters[5].customer_id = 2;
    filters[5].overdue_only = true;
    filters[6].search = "Acme";
    filters[7].date_from = "2026-01-20";
    filters[7].date_to = "2026-02-10";
    filters[8].status = "partial";
    filters[8].search = "N-1";
    std::int64_t overdue = 0;
    for (unsigned seed = 1; seed <= 3; ++seed) {
        test::CompanyDb book;
        book.exec(invoice_books(seed));
        auto g = db::lock_connection(book.db());
        for (const char* today : {"2026-03-10", ""})
            for (std::size_t k = 0; k < filters.size(); ++k) {
                auto rows = list_invoice_rows(g.conn(), filters[k], today);
                auto n = count_invoice_rows(g.conn(), filters[k], today);
                ASSERT_TRUE(rows && n) << "filter " << k;
                EXPECT_EQ(*n, static_cast<std::int64_t>(rows->size()))
                    << "seed " << seed << ", today '" << today << "', filter " << k;
                if (k == 1 && *today) overdue += *n;
            }
    }
    EXPECT_GT(overdue, 30);  // the overdue filter meets many rows
}

}  // namespace
}  // namespace qv::repo
