// The dashboard's open documents by due date: each group holds exactly the
// open documents of its due date and standing, the standing read per
// document by the rule the lists read (an invoice overdue when the list
// shows it overdue that day), read from the groups the file keeps or, without
// them, from index walks.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "db/connection.hpp"
#include "repositories/ledger/dashboard_open_rows.hpp"
#include "repositories/ledger/home_amount_sql.hpp"
#include "repositories/sales/invoice_status_sql.hpp"
#include "support/company_db.hpp"
#include "support/statement_plans.hpp"

namespace qv::repo {
namespace {

using GroupKey = std::tuple<std::string, bool, bool>;  // due date, overdue, dated later
using Groups = std::map<GroupKey, std::pair<std::int64_t, std::int64_t>>;  // cents, documents

Groups grouped(const std::vector<OpenDueGroup>& groups) {
    Groups out;
    for (const auto& g : groups) {
        auto& [cents, count] = out[{g.due_date, g.overdue, g.dated_later}];
        EXPECT_EQ(count, 0) << g.due_date << ": a standing listed twice";
        cents += g.home_cents;
        count += g.count;
    }
    return out;
}

// Each open document read on its own: its due date, whether it is overdue on
// `today` by `overdue_sql` (over the row, ?1 the day), whether it is dated
// after the day, and its open amount at home in cents, rounded once.
Groups per_document(db::Connection& c, const std::string& table, const std::string& date_column,
                    const std::string& overdue_sql, const std::string& today) {
    Groups out;
    const std::string home = table == "invoices" ? QV_INVOICE_HOME_OPEN_SQL("invoices") : QV_BILL_HOME_OPEN_SQL("bills");
    auto rows = c.query_all(
        "SELECT /* one by one */ COALESCE(due_date, ''), COALESCE(" + overdue_sql + ", 0), COALESCE(" + date_column + " > ?1, 0), " +
            "CAST(ROUND((" + home + ") * 100) AS INTEGER) FROM " + table +
            " WHERE COALESCE(status, '') NOT IN ('paid', 'void', 'draft')",
        [](db::Stmt& st) {
            return std::tuple{std::string(st.get_text(0)), st.get_int64(1) != 0, st.get_int64(2) != 0,
                              st.get_int64(3)};
        },
        today);
    EXPECT_TRUE(rows);
    for (const auto& [due, overdue, later, cents] : rows ? *rows : decltype(rows)::value_type{}) {
        auto& [sum, count] = out[{due, overdue, later}];
        sum += cents;
        ++count;
    }
    return out;
}

TEST(DashboardOpenRows, EachGroupHoldsItsDocumentsStandingAsTheListsReadIt) {
    const std::string today = "2026-12-30";
    const char* const invoice_statuses[] = {"draft", "sent", "viewed", "partial", "paid", "overdue", "void"};
    const char* const bill_statuses[] = {"unpaid", "partial", "paid", "void", "draft", "overdue"};
    test::CompanyDb company;
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> due_offset(-40, 40), date_offset(-60, 5), pick(0, 99);
    std::string sql = "BEGIN; INSERT INTO customers (id, company_name) VALUES (1, 'C'); "
                      "INSERT INTO vendors (id, company_name) VALUES (1, 'V');";
    const auto day = [](int offset) { return "date('2026-12-30', '" + std::to_string(offset) + " days')"; };
    for (int n = 0; n < 600; ++n) {
        // Some settled, some owed; a late fee on some (a marked one due later
        // stays overdue only by it); a few dated after today; some foreign.
        const int r = pick(gen);
        const std::string balance = r < 15 ? "0" : r < 20 ? "0.004" : std::to_string(10 + r);
        const std::string fee = r % 7 == 0 ? "3" : "0";
        const std::string fee_at = r % 11 == 0 ? "'2026-12-01'" : "NULL";
        const std::string rate = r % 6 == 0 ? "1.25" : "1";
        sql += "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, total, balance_due, "
               "late_fee_amount, late_fee_applied_at, exchange_rate) VALUES ('D-" + std::to_string(n) + "', 1, " +
               day(date_offset(gen)) + ", " + day(due_offset(gen)) + ", '" + invoice_statuses[n % 7] + "', 120, " +
               balance + ", " + fee + ", " + fee_at + ", " + rate + ");";
        sql += "INSERT INTO bills (bill_number, vendor_id, bill_date, due_date, status, total, balance_due, "
               "exchange_rate) VALUES ('B-" + std::to_string(n) + "', 1, " + day(date_offset(gen)) + ", " +
               day(due_offset(gen)) + ", '" + bill_statuses[n % 6] + "', 90, " + balance + ", " + rate + ");";
    }
    company.exec(sql + "COMMIT;");
    for (const char* statistics : {"without statistics", "with statistics", "without the kept groups"}) {
        SCOPED_TRACE(statistics);
        const bool kept = std::string(statistics) != "without the kept groups";
        if (std::string(statistics) == "with statistics") company.exec("ANALYZE");
        if (!kept) company.exec("DROP TRIGGER qv_perf_opendue_doc_removed");
        auto g = db::lock_connection(company.db());
        std::vector<std::string> ran;
        ran = test::statements_run(g.conn(), [&] {
            auto invoices = read_open_invoice_due_groups(g.conn(), today);
            ASSERT_TRUE(invoices);
            // An invoice is overdue when the list shows it overdue that day.
            const Groups expected =
                per_document(g.conn(), "invoices", "invoice_date",
                             invoice_status_as_of_sql("", "?1") + " = 'overdue'", today);
            EXPECT_EQ(grouped(*invoices), expected);
            EXPECT_GT(expected.size(), 100u);
            auto bills = read_open_bill_due_groups(g.conn(), today);
            ASSERT_TRUE(bills);
            EXPECT_EQ(grouped(*bills), per_document(g.conn(), "bills", "bill_date",
                                                    "due_date < ?1 AND balance_due > 0.005", today));
        });
        // The kept groups are read by their key, one side each; every other
        // part walks an index of the open documents or a range of the dates;
        // none reads every row of a table.
        int kept_reads = 0;
        for (const auto& statement : ran) {
            if (statement.find("/* one by one */") != std::string::npos) continue;
            // Whether the set is there: the schema, read once per change.
            if (statement.starts_with("PRAGMA") || statement.find("FROM sqlite_master") != std::string::npos) continue;
            if (statement.find("qv_perf_opendue_groups") != std::string::npos) {
                ++kept_reads;
                EXPECT_NE(test::statement_plan(g.conn(), statement).find("SEARCH qv_perf_opendue_groups USING "
                                                                          "PRIMARY KEY (side=?)"),
                          std::string::npos)
                    << statement;
                continue;
            }
            const std::string plan = test::statement_plan(g.conn(), statement);
            EXPECT_EQ(plan.find("SCAN invoices\n"), std::string::npos) << statement << "\n" << plan;
            EXPECT_EQ(plan.find("SCAN bills\n"), std::string::npos) << statement << "\n" << plan;
            EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << statement << "\n" << plan;
            const bool later = statement.find("_date > ?1") != std::string::npos;
            if (later) {
                EXPECT_NE(plan.find("_date>?)"), std::string::npos) << statement << "\n" << plan;
            } else if (statement.find("'overdue' AND (balance_due <= 0.005) IS NOT TRUE") != std::string::npos) {
                EXPECT_NE(plan.find("(standing=? AND due_date>?)"), std::string::npos) << statement << "\n" << plan;
            } else if (statement.find("+standing = 'paid'") != std::string::npos) {
                // The marked invoices settled, among the marked ones alone.
                EXPECT_NE(plan.find("idx_invoices_status (status=?)"), std::string::npos) << statement << "\n" << plan;
            } else {
                const bool bills = statement.find("FROM bills") != std::string::npos;
                EXPECT_NE(plan.find(bills ? "qv_perf_bills_open_home" : "qv_perf_invoices_standing_home"),
                          std::string::npos)
                    << statement << "\n" << plan;
            }
        }
        EXPECT_EQ(kept_reads, kept ? 2 : 0);
    }
}

}  // namespace
}  // namespace qv::repo
