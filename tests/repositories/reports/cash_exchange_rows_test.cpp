// The exchange differences of a cash-basis period's receipts: the part of an
// invoice's amount_paid without payment rows counts for an invoice in another
// currency only, whether the index of those invoices is there or not.
#include <gtest/gtest.h>

#include <string>

#include "db/connection.hpp"
#include "repositories/reports/cash_basis_rows.hpp"
#include "support/company_db.hpp"

namespace qv::repo {
namespace {

TEST(CashExchangeRows, UnrecordedPartsOfForeignInvoicesOnlyWithOrWithoutTheirIndex) {
    test::CompanyDb company;
    // Each invoice paid 100 without payment rows: a home one, one at rate 1,
    // and (in the second case) one in euros, which alone differs.
    company.exec("INSERT INTO customers (id, company_name) VALUES (1, 'C');"
                 "INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, subtotal, "
                 "total, amount_paid, balance_due, exchange_rate) VALUES "
                 "(1, 'X-1', 1, '2026-06-10', '2026-07-10', 'partial', 300, 300, 100, 200, NULL), "
                 "(2, 'X-2', 1, '2026-06-11', '2026-07-11', 'partial', 300, 300, 100, 200, 1);");
    struct Case {
        const char* what;
        const char* sql;
        std::size_t rows;
        double amount;
    };
    const Case cases[] = {
        {"no invoice in another currency", "", 0, 0},
        {"one in euros",
         "INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, subtotal, total, "
         "amount_paid, balance_due, currency_code, exchange_rate) VALUES (3, 'X-3', 1, '2026-06-12', '2026-07-12', "
         "'partial', 300, 300, 100, 200, 'EUR', 1.25)",
         1, 25.0},
        {"the same without the index", "DROP INDEX qv_perf_invoices_foreign", 1, 25.0},
        {"none again, without the index", "DELETE FROM invoices WHERE id = 3", 0, 0},
    };
    for (const auto& c : cases) {
        if (*c.sql) company.exec(c.sql);
        auto g = db::lock_connection(company.db());
        auto rows = read_cash_foreign_receipt_differences(g.conn(), "2026-06-01", "2026-06-30");
        ASSERT_TRUE(rows) << c.what;
        ASSERT_EQ(rows->size(), c.rows) << c.what;
        if (c.rows == 1) {
            EXPECT_NEAR((*rows)[0].amount, c.amount, 1e-9) << c.what;
            EXPECT_EQ((*rows)[0].invoice.invoice_id, 3) << c.what;
        }
    }
}

}  // namespace
}  // namespace qv::repo
