// The agings' plans on books where a wrong index turns a linear read into a
// quadratic one, with and without planner statistics: a late fee's entries
// are found by their invoice (source type and id), never by walking every
// late-fee entry; the receivables aging tests the invoices from one covering
// index in id order, never reading an invoice row; the payables aging reads
// bills by id from its candidates, never the whole bills table, and the
// payments after its date from a range; each party's row is read once, after
// its items are summed.
#include <gtest/gtest.h>

#include <string>
#include <utility>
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
    // 1,500 invoices of 300 customers, each with a late-fee entry dated over
    // the year; 1,500 bills of 300 vendors, most paid.
    std::string sql = "BEGIN;";
    for (int n = 1; n <= 300; ++n)
        sql += "INSERT INTO customers (company_name) VALUES ('A" + std::to_string(n) + "'); "
               "INSERT INTO vendors (company_name) VALUES ('V" + std::to_string(n) + "');";
    for (int n = 1; n <= 1500; ++n) {
        const std::string day = "date('2026-01-01', '+" + std::to_string(n % 365) + " days')";
        const std::string party = std::to_string(1 + n % 300);
        sql += "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, total, balance_due) "
               "VALUES ('P-" + std::to_string(n) + "', " + party + ", " + day + ", " + day + ", 'sent', 10, 10);"
               "INSERT INTO journal_entries (entry_number, entry_date, source_type, source_id, is_posted) VALUES ('LF-" +
               std::to_string(n) + "', " + day + ", 'late_fee', " + std::to_string(n) + ", 1);"
               "INSERT INTO bills (bill_number, vendor_id, bill_date, due_date, status, total, amount_paid) VALUES "
               "('B-" + std::to_string(n) + "', " + party + ", " + day + ", " + day + ", 'paid', 10, 10);"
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
        // Every posted invoice is tested from the aging index in id order;
        // no invoice row is read, by date or by id.
        EXPECT_NE(receivables.find("SCAN i USING COVERING INDEX qv_perf_invoices_aging\n"), std::string::npos)
            << statistics << "\n" << receivables;
        EXPECT_EQ(receivables.find("SEARCH i "), std::string::npos) << statistics << "\n" << receivables;
        // Neither statement sorts its items (they are summed by party as they
        // come) nor reads a party row; each party's row is read once, by id.
        for (const auto& [side, party] : {std::pair{receivables_aging_side(), "c"}, {payables_aging_side(), "v"}}) {
            const std::string whole = plan_of(company, aging_sql(side));
            EXPECT_EQ(whole.find("TEMP B-TREE FOR"), std::string::npos) << statistics << "\n" << whole;
            EXPECT_EQ(whole.find(std::string(" ") + party + " USING"), std::string::npos) << statistics << "\n" << whole;
            const std::string named = plan_of(company, aging_party_name_sql(side));
            EXPECT_NE(named.find(std::string("SEARCH ") + party + " USING INTEGER PRIMARY KEY (rowid=?)"),
                      std::string::npos)
                << statistics << "\n" << named;
        }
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
