// The register's reads on a bank account with many lines, without planner
// statistics and with those the company file keeps: a read by days walks the
// entries of those days and each entry's own lines (the entry index), never
// every line of the account for each entry; a read of the whole account
// walks its lines (the account index), each entry found by id.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/connection.hpp"
#include "db/planner_statistics.hpp"
#include "services/banking/register_rows.hpp"
#include "support/company_db.hpp"

namespace qv::banking {
namespace {

std::string plan_of(test::CompanyDb& company, const std::string& sql) {
    auto g = db::lock_connection(company.db());
    auto rows = g->query_all("EXPLAIN QUERY PLAN " + sql, [](db::Stmt& st) { return st.get_text(3); });
    EXPECT_TRUE(rows) << (rows ? "" : rows.error().message);
    std::string out;
    for (const auto& r : rows ? *rows : std::vector<std::string>{}) out += r + "\n";
    return out;
}

TEST(RegisterPlans, DaysThroughTheirEntriesAndTheAccountThroughItsLines) {
    // 400 two-line entries over a year, half of them on the bank account.
    std::string sql = "BEGIN;";
    for (int n = 1; n <= 400; ++n) {
        const std::string id = std::to_string(n);
        sql += "INSERT INTO journal_entries (id, entry_number, entry_date, is_posted) VALUES (" + id + ", 'E-" + id +
               "', date('2026-01-01', '+" + std::to_string(n % 365) + " days'), 1);"
               "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) VALUES (" +
               id + ", (SELECT id FROM accounts WHERE account_number = '" + (n % 2 ? "1010" : "1200") + "'), 5, 0), (" +
               id + ", (SELECT id FROM accounts WHERE account_number = '4000'), 0, 5);";
    }
    test::CompanyDb company;
    company.exec(sql + "COMMIT; DELETE FROM sqlite_stat1; ANALYZE sqlite_schema;");
    for (const char* statistics : {"without statistics", "with statistics"}) {
        if (std::string(statistics) == "with statistics") {
            auto g = db::lock_connection(company.db());
            ASSERT_TRUE(db::analyze_every_table(g.conn()));
        }
        const std::string days = plan_of(company, register_days_sql());
        // The days from a date index (the date index or the date and source one).
        EXPECT_EQ(days.rfind("SEARCH je USING INDEX ", 0), 0u) << statistics << "\n" << days;
        // Each entry's lines from an index led by the entry (either of the two).
        EXPECT_NE(days.find(" (entry_date>? AND entry_date<?)\nSEARCH jel USING INDEX idx_journal_lines_entry "
                            "(journal_entry_id=?)\n") == std::string::npos,
                  days.find(" (entry_date>? AND entry_date<?)\nSEARCH jel USING INDEX "
                            "qv_perf_journal_lines_entry_amounts (journal_entry_id=?)\n") == std::string::npos)
            << statistics << "\n" << days;
        EXPECT_EQ(days.find("idx_journal_lines_account"), std::string::npos) << statistics << "\n" << days;
        for (bool dated : {false, true}) {
            const std::string whole = plan_of(company, register_all_sql(dated));
            EXPECT_EQ(whole.rfind("SEARCH jel USING INDEX idx_journal_lines_account (account_id=?)\n", 0), 0u)
                << statistics << "\n" << whole;
            EXPECT_NE(whole.find("SEARCH je USING INTEGER PRIMARY KEY (rowid=?)\n"), std::string::npos)
                << statistics << "\n" << whole;
        }
    }
}

}  // namespace
}  // namespace qv::banking
