// The cash basis's part of amount_paid without payment rows: every invoice of
// the dates but the draft and void ones, marked overdue or not, in date and id
// order, read from the date/standing index alone (which the overdue marks
// never write), with and without planner statistics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/connection.hpp"
#include "repositories/reports/cash_basis_rows.hpp"
#include "support/company_db.hpp"
#include "support/statement_plans.hpp"

namespace qv::repo {
namespace {

TEST(CashBasisRows, UnrecordedPaidTakesEveryPostedInvoiceFromTheStandingIndexAlone) {
    test::CompanyDb company;
    // Each paid 40 without payment rows; by date: a draft, a void one, one
    // sent, one marked overdue and owing, one marked and settled whose mark
    // is not yet taken back (its standing paid), one paid, one after the
    // period.
    std::string sql = "BEGIN; INSERT INTO customers (id, company_name) VALUES (1, 'C');";
    const char* const rows[][3] = {
        {"1", "2026-06-09", "draft"}, {"2", "2026-06-08", "void"},    {"3", "2026-06-07", "sent"},
        {"4", "2026-06-07", "overdue"}, {"5", "2026-06-03", "overdue"}, {"6", "2026-06-01", "paid"},
        {"7", "2026-07-01", "sent"},
    };
    for (const auto& [id, date, status] : rows) {
        const bool settled = std::string(id) == "5" || std::string(id) == "6";
        sql += "INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, subtotal, "
               "total, amount_paid, balance_due) VALUES (" + std::string(id) + ", 'U-" + id + "', 1, '" + date +
               "', '2026-06-20', '" + status + "', 100, 100, 40, " + (settled ? "0" : "60") + ");";
    }
    company.exec(sql + "COMMIT;");
    {
        auto g = db::lock_connection(company.db());
        auto marked_paid = g->query_row("SELECT COUNT(*) FROM invoices WHERE status = 'overdue' AND standing = 'paid'",
                                        [](db::Stmt& st) { return st.get_int64(0); });
        ASSERT_TRUE(marked_paid);
        ASSERT_EQ(*marked_paid, 1);
    }
    for (const char* statistics : {"without statistics", "with statistics"}) {
        SCOPED_TRACE(statistics);
        if (std::string(statistics) == "with statistics") company.exec("ANALYZE");
        auto g = db::lock_connection(company.db());
        Result<std::vector<InvoiceAmountRow>> read;
        const auto ran = test::statements_run(
            g.conn(), [&] { read = read_cash_invoice_unrecorded_paid(g.conn(), "2026-06-01", "2026-06-30"); });
        ASSERT_TRUE(read);
        std::vector<std::int64_t> ids;
        for (const auto& r : *read) {
            ids.push_back(r.invoice.invoice_id);
            EXPECT_DOUBLE_EQ(r.amount, 40) << r.invoice.invoice_id;
        }
        EXPECT_EQ(ids, (std::vector<std::int64_t>{6, 5, 3, 4}));
        ASSERT_EQ(ran.size(), 1u);
        EXPECT_NE(test::statement_plan(g.conn(), ran.front())
                      .find("SEARCH i USING COVERING INDEX qv_perf_invoices_standing_settled (invoice_date>? AND "
                            "invoice_date<?)"),
                  std::string::npos)
            << test::statement_plan(g.conn(), ran.front());
    }
}

}  // namespace
}  // namespace qv::repo
