// The agings' plans on books where a wrong index turns a linear read into a
// quadratic one, with and without planner statistics: a late fee's entries
// are found by their invoice (source type and id), never by walking every
// late-fee entry; the payables aging reads bills by id from its candidates,
// never the whole bills table, and the payments after its date from a range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/connection.hpp"
#include "repositories/reports/aging_rows.hpp"
#include "support/company_db.hpp"

namespace qv::repo {
namespace {

std::string plan_of(test::CompanyDb& company, std::string_view sql) {
    auto g = db::lock_connection(company.db());
    auto rows = g->query_all("EXPLAIN QUERY PLAN " + std::string(sql), [](db::Stmt& st) { return st.get_text(3); },
                             "2026-12-31");
    EXPECT_TRUE(rows);
    std::string out;
    for (const auto& r : rows ? *rows : std::vector<std::string>{}) out += r + "\n";
    return out;
}

TEST(AgingPlans, LateFeesByTheirInvoiceAndBillsByTheirCandidates) {
    // 1,500 invoices, each with a late-fee entry dated over the year; 1,500
    // bills, most paid.
    std::string sql = "BEGIN; INSERT INTO customers (company_name) VALUES ('A'); "
                      "INSERT INTO vendors (company_name) VALUES ('V');";
    for (int n = 1; n <= 1500; ++n) {
        const std::string day = "date('2026-01-01', '+" + std::to_string(n % 365) + " days')";
        sql += "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, total, balance_due) "
               "VALUES ('P-" + std::to_string(n) + "', 1, " + day + ", " + day + ", 'sent', 10, 10);"
               "INSERT INTO journal_entries (entry_number, entry_date, source_type, source_id, is_posted) VALUES ('LF-" +
               std::to_string(n) + "', " + day + ", 'late_fee', " + std::to_string(n) + ", 1);"
               "INSERT INTO bills (bill_number, vendor_id, bill_date, due_date, status, total, amount_paid) VALUES "
               "('B-" + std::to_string(n) + "', 1, " + day + ", " + day + ", 'paid', 10, 10);"
               "INSERT INTO bill_payments (bill_id, payment_date, amount) VALUES (" + std::to_string(n) + ", " + day +
               ", 10);";
    }
    test::CompanyDb company;
    company.exec(sql + "COMMIT;");
    for (const char* statistics : {"without statistics", "with statistics"}) {
        if (std::string(statistics) == "with statistics") company.exec("ANALYZE");
        const std::string receivables = plan_of(company, receivables_aging_side().open_items);
        EXPECT_NE(receivables.find("INDEX idx_journal_entries_source (source_type=? AND source_id=?)"),
                  std::string::npos)
            << statistics << "\n" << receivables;
        EXPECT_EQ(receivables.find("qv_perf_journal_entries_source_date"), std::string::npos)
            << statistics << "\n" << receivables;
        const std::string payables = plan_of(company, payables_aging_side().open_items);
        EXPECT_NE(payables.find("SEARCH b USING INTEGER PRIMARY KEY"), std::string::npos)
            << statistics << "\n" << payables;
        EXPECT_EQ(("\n" + payables).find("\nSCAN b\n"), std::string::npos) << statistics << "\n" << payables;
        EXPECT_EQ(payables.find("SCAN b USING"), std::string::npos) << statistics << "\n" << payables;
        // The payments after the date come from a range of their date index.
        EXPECT_NE(payables.find("SEARCH bill_payments USING COVERING INDEX qv_perf_bill_payments_date (payment_date>?)"),
                  std::string::npos)
            << statistics << "\n" << payables;
    }
}

}  // namespace
}  // namespace qv::repo
