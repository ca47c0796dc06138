// The dashboard commands through the dispatch: the basis switch, the reply
// shapes, and one local calendar day for every figure of a reply.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "commands/ledger/ledger_commands_support.hpp"
#include "util/dates.hpp"

namespace {

using qv::test::LedgerCommands;

// Sets TZ for its lifetime and puts the previous value back.
class DashboardZone {
public:
    explicit DashboardZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~DashboardZone() {
        if (saved_) setenv("TZ", saved_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

TEST(DashboardCommands, OnlyExactlyCashSelectsTheCashBasis) {
    LedgerCommands co;
    // A revenue entry this month on receivables: on the books (accrual), no cash received.
    const std::string today = qv::dates::local_today();
    co.exec("INSERT INTO journal_entries (id, entry_number, entry_date, is_posted) VALUES (90, 'J90', '" + today +
            "', 1); INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) "
            "VALUES (90, " + std::to_string(co.account("1100")) + ", 250, 0), (90, " +
            std::to_string(co.account("4000")) + ", 0, 250)");
    for (const char* basis : {"{}", R"({"basis":"Cash"})", R"({"basis":"accrual"})"}) {
        EXPECT_NE(co.ok("get_dashboard_stats", basis).find(R"("total_revenue":250.0)"), std::string::npos) << basis;
        EXPECT_NE(co.ok("get_dashboard_chart_data", basis).find(R"("revenue":250.0)"), std::string::npos) << basis;
    }
    EXPECT_NE(co.ok("get_dashboard_stats", R"({"basis":"cash"})").find(R"("total_revenue":0.0)"), std::string::npos);
    EXPECT_EQ(co.ok("get_dashboard_chart_data", R"({"basis":"cash"})").find(R"("revenue":250.0)"), std::string::npos);
    EXPECT_NE(co.ok("get_dashboard_stats", R"({"year":2024})").find(R"("total_revenue":0.0)"), std::string::npos);

    const auto data = co.ok("get_dashboard_data");
    EXPECT_EQ(data.rfind(R"({"stats":{"total_revenue":250.0,)", 0), 0u) << data;
    // The entry's 250 on receivables is the ledger's figure; falling due on
    // no day, it is in no window of the projection.
    EXPECT_NE(data.find(R"("accounts_receivable":250.0)"), std::string::npos) << data;
    EXPECT_NE(data.find(R"("cash_flow_projection":[{"period_label":"30 Days","expected_inflows":0.0,)"),
              std::string::npos);
    EXPECT_NE(data.find(R"("recent_activity":[])"), std::string::npos);
    EXPECT_EQ(co.ok("get_recent_activity"), "[]");
    EXPECT_NE(co.ok("get_dashboard_chart_data").find(R"("ar_aging":{"current":0.0,"days_1_30":0.0,)"),
              std::string::npos);
}

TEST(DashboardCommands, TheLocalDayDecidesOverdueAgesAndWindows) {
    // Fourteen hours either side of UTC: at any moment one of the two local
    // days differs from the UTC day.
    for (const char* zone : {"<-14>14", "<+14>-14"}) {
        LedgerCommands co;
        DashboardZone tz(zone);
        const std::string today = qv::dates::local_today();
        co.exec("INSERT INTO customers (id, company_name, is_active) VALUES (1, 'Acme', 1);"
                "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, total, "
                "balance_due) VALUES ('INV-1', 1, '" + today + "', '" + today + "', 'sent', 100, 100);"
                "INSERT INTO journal_entries (id, entry_number, entry_date, is_posted, source_type, source_id) "
                "VALUES (91, 'J91', '" + today + "', 1, 'invoice', 1);"
                "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) "
                "VALUES (91, " + std::to_string(co.account("1100")) + ", 100, 0), (91, " +
                std::to_string(co.account("3900")) + ", 0, 100)");
        const auto stats = co.ok("get_dashboard_stats");
        EXPECT_NE(stats.find(R"("overdue_receivables":0.0)"), std::string::npos) << zone << " " << stats;
        EXPECT_NE(co.ok("get_dashboard_chart_data").find(R"("ar_aging":{"current":100.0)"), std::string::npos)
            << zone;
        EXPECT_NE(co.ok("get_cash_flow_projection").find(R"("expected_inflows":100.0)"), std::string::npos) << zone;
        EXPECT_NE(co.ok("get_dashboard_chart_data").find(R"("month":")" + today.substr(0, 7) + R"(","revenue":0.0,)"
                                                         R"("expenses":0.0,"net":0.0}],)"),
                  std::string::npos)
            << zone;
    }
}

}  // namespace
