// The agings' plans on books where a wrong index turns a linear read into a
// quadratic one, with and without planner statistics. Every pass of a side's
// documents reads one index in id order (no sort, no row read by id for it):
// the invoices and bills from their aging indexes, each one's payments from
// the index that holds their dates and amounts (so too each document's and
// each credit's credit applications), a late fee's entries by their
// invoice (source type and id), never by walking every late-fee entry in date
// order. No pass reads a party row; the parties are named after their items
// are summed, each row found by its id or in one range of ids.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "db/connection.hpp"
#include "repositories/reports/aging_items.hpp"
#include "repositories/reports/aging_rows.hpp"
#include "support/company_db.hpp"

namespace qv::repo {
namespace {

std::string plan_of(test::CompanyDb& company, std::string_view sql) {
    auto g = db::lock_connection(company.db());
    auto st = g->prepare("EXPLAIN QUERY PLAN " + std::string(sql));
    EXPECT_TRUE(st) << sql;
    if (!st) return {};
    for (int k = 1; k <= sqlite3_bind_parameter_count(st->raw()); ++k) EXPECT_TRUE(st->bind(k, "2026-12-31"));
    std::string out;
    for (;;) {
        auto has = st->step();
        EXPECT_TRUE(has);
        if (!has || !*has) break;
        out += st->get_text(3) + "\n";
    }
    return out;
}

TEST(AgingPlans, EachPassReadsOneIndexInIdOrder) {
    // 1,500 invoices of 300 customers, each with a late-fee entry dated over
    // the year, payments and credit applications; 1,500 bills of 300 vendors,
    // most paid.
    std::string sql = "BEGIN;";
    for (int n = 1; n <= 300; ++n)
        sql += "INSERT INTO customers (company_name) VALUES ('A" + std::to_string(n) + "'); "
               "INSERT INTO vendors (company_name) VALUES ('V" + std::to_string(n) + "');"
               "INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount) VALUES ('CR-" +
               std::to_string(n) + "', " + std::to_string(n) + ", '2026-02-01', 5);";
    for (int n = 1; n <= 1500; ++n) {
        const std::string day = "date('2026-01-01', '+" + std::to_string(n % 365) + " days')";
        const std::string party = std::to_string(1 + n % 300);
        sql += "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, total, balance_due) "
               "VALUES ('P-" + std::to_string(n) + "', " + party + ", " + day + ", " + day + ", 'sent', 10, 10);"
               "INSERT INTO payments (invoice_id, payment_date, amount) VALUES (" + std::to_string(n) + ", " + day +
               ", 4);"
               "INSERT INTO journal_entries (entry_number, entry_date, source_type, source_id, is_posted) VALUES ('LF-" +
               std::to_string(n) + "', " + day + ", 'late_fee', " + std::to_string(n) + ", 1);"
               "INSERT INTO bills (bill_number, vendor_id, bill_date, due_date, status, total, amount_paid) VALUES "
               "('B-" + std::to_string(n) + "', " + party + ", " + day + ", " + day + ", 'paid', 10, 10);"
               "INSERT INTO bill_payments (bill_id, payment_date, amount) VALUES (" + std::to_string(n) + ", " + day +
               ", 10);";
    }
    for (int n = 1; n <= 300; ++n)
        sql += "INSERT INTO customer_credit_applications (credit_id, invoice_id, amount, applied_date) VALUES (" +
               std::to_string(n) + ", " + std::to_string(n * 5) + ", 5, '2026-02-02');";
    test::CompanyDb company;
    company.exec(sql + "COMMIT;");
    struct Pass {
        std::string_view sql;
        std::vector<std::string> reads;  // each in the plan
    };
    const auto ar = receivable_aging_document_statements(), ap = payable_aging_document_statements();
    const std::vector<Pass> passes = {
        {ar[0], {"SCAN invoices USING COVERING INDEX qv_perf_invoices_aging_standing\n"}},
        {ar[1], {"SCAN payments USING COVERING INDEX qv_perf_payments_invoice_dated\n"}},
        {ar[2],
         {"SCAN customer_credit_applications USING COVERING INDEX qv_perf_customer_credit_applications_invoice_dated\n"}},
        {ar[3], {"USING COVERING INDEX idx_journal_entries_source (source_type=? AND source_id>?)\n"}},
        {ar[4], {"SEARCH je USING COVERING INDEX idx_journal_entries_source (source_type=? AND source_id>?)\n",
                 "SEARCH jd USING INTEGER PRIMARY KEY (rowid=?)\n"}},
        {ar[5], {"SEARCH f USING COVERING INDEX idx_journal_entries_source (source_type=? AND source_id>?)\n"}},
        {ar[6], {"SCAN customer_credits\n"}},
        {ar[7],
         {"SCAN customer_credit_applications USING COVERING INDEX qv_perf_customer_credit_applications_credit_dated\n"}},
        {ap[0], {"SCAN bills USING COVERING INDEX qv_perf_bills_aging_rated\n"}},
        {ap[1], {"SCAN bill_payments USING COVERING INDEX qv_perf_bill_payments_bill_settled\n"}},
        {ap[2], {"SCAN vendor_credit_applications USING COVERING INDEX qv_perf_vendor_credit_applications_bill_dated\n"}},
        {ap[3], {"SCAN vendor_credits\n"}},
        {ap[4],
         {"SCAN vendor_credit_applications USING COVERING INDEX qv_perf_vendor_credit_applications_credit_dated\n"}},
    };
    for (const char* statistics : {"without statistics", "with statistics"}) {
        if (std::string(statistics) == "with statistics") company.exec("ANALYZE");
        for (const Pass& pass : passes) {
            const std::string plan = plan_of(company, pass.sql);
            for (const std::string& read : pass.reads)
                EXPECT_NE(plan.find(read), std::string::npos) << statistics << ": " << read << "\n" << plan;
            // No sort, no late-fee entries walked in date order, no party row.
            EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << statistics << "\n" << plan;
            EXPECT_EQ(plan.find("qv_perf_journal_entries_source_date"), std::string::npos) << statistics << "\n" << plan;
            EXPECT_EQ(plan.find("customers"), std::string::npos) << statistics << "\n" << plan;
            EXPECT_EQ(plan.find("vendors"), std::string::npos) << statistics << "\n" << plan;
        }
        for (const auto& [side, party] : {std::pair{receivables_aging_side(), "c"}, {payables_aging_side(), "v"}}) {
            const std::string named = plan_of(company, aging_party_name_sql(side));
            EXPECT_NE(named.find(std::string("SEARCH ") + party + " USING INTEGER PRIMARY KEY (rowid=?)"),
                      std::string::npos)
                << statistics << "\n" << named;
            const std::string range = plan_of(company, aging_party_range_sql(side));
            EXPECT_NE(range.find(std::string("SEARCH ") + party + " USING INTEGER PRIMARY KEY (rowid>? AND rowid<?)"),
                      std::string::npos)
                << statistics << "\n" << range;
            EXPECT_EQ(range.find("TEMP B-TREE"), std::string::npos) << statistics << "\n" << range;
        }
    }
}

}  // namespace
}  // namespace qv::repo
