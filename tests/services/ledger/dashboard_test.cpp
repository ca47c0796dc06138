// The dashboard figures and chart, computed for a given calendar day: the
// yearly summary against the profit and loss, the projection windows, the
// recent-activity list, the chart's months and age buckets, and a failed
// part that degrades to zeros with a line on standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "models/ledger/dashboard.hpp"
#include "models/reports/financial_statements.hpp"
#include "services/ledger/dashboard.hpp"
#include "services/reports/aging.hpp"
#include "services/reports/cash_basis.hpp"
#include "models/reports/aging.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"
#include "services/reports/profit_loss.hpp"
#include "support/budget_books.hpp"
#include "support/statement_plans.hpp"

namespace qv::ledger {
namespace {

class DashboardBooks : public test::BudgetBooks {
public:
    DashboardBooks() {
        exec("INSERT INTO customers (id, company_name, first_name, last_name, is_active) VALUES "
             "(1, 'Acme', NULL, NULL, 1), (2, '  ', 'Ann', NULL, 1), (3, '', NULL, NULL, 0);"
             "INSERT INTO vendors (id, company_name, is_active) VALUES (1, 'Supply Co', 1), (2, 'Gone', 0)");
    }
    // An invoice, and for an open one (not paid, void or draft) its balance
    // posted to receivables against Opening Balance Equity (so the profit and
    // loss keeps only what a test posts to it).
    void invoice(const std::string& status, const std::string& due, double balance, int customer = 1,
                 const std::string& date = "2026-06-01", double rate = 1.0) {
        exec("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, total, balance_due, "
             "exchange_rate) VALUES ('INV-" + std::to_string(++documents_) + "', " + std::to_string(customer) +
             ", '" + date + "', '" + due + "', '" + status + "', " + std::to_string(balance) + ", " +
             std::to_string(balance) + ", " + std::to_string(rate) + ")");
        if (status != "paid" && status != "void" && status != "draft") control(date, "1100", balance * rate);
    }
    // A bill, and for an open one its balance posted to payables.
    void bill(const std::string& status, const std::string& due, double balance,
              const std::string& date = "2026-06-01", double rate = 1.0) {
        exec("INSERT INTO bills (bill_number, vendor_id, bill_date, due_date, status, total, balance_due, "
             "exchange_rate) VALUES ('B-" + std::to_string(++documents_) + "', 1, '" + date + "', '" + due + "', '" +
             status + "', " + std::to_string(balance) + ", " + std::to_string(balance) + ", " +
             std::to_string(rate) + ")");
        if (status != "paid" && status != "void") control(date, "2000", -balance * rate);
    }
    // An open customer credit or vendor credit of `amount`, on its control
    // account as its posting leaves it.
    void customer_credit(double amount, const std::string& date = "2026-06-01") {
        exec("INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount, status) VALUES ('CM-" +
             std::to_string(++entries_) + "', 1, '" + date + "', " +
             std::to_string(amount) + ", 'open')");
        control(date, "1100", -amount);
    }
    void vendor_credit(double amount, const std::string& date = "2026-06-01") {
        exec("INSERT INTO vendor_credits (credit_number, vendor_id, credit_date, amount, status) VALUES ('VC-" +
             std::to_string(++entries_) + "', 1, '" + date + "', " +
             std::to_string(amount) + ", 'open')");
        control(date, "2000", amount);
    }
    // `debit` (negative: a credit) on control account `number` against 3900.
    void control(const std::string& date, const std::string& number, double debit) {
        const std::string n = std::to_string(++entries_);
        exec("INSERT INTO journal_entries (entry_number, entry_date, is_posted) VALUES ('D" + n + "', '" + date +
             "', 1);"
             "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) VALUES "
             "(last_insert_rowid(), " + std::to_string(account(number)) + ", " + std::to_string(std::max(debit, 0.0)) +
             ", " + std::to_string(std::max(-debit, 0.0)) + ");"
             "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) SELECT id, " +
             std::to_string(account("3900")) + ", " + std::to_string(std::max(-debit, 0.0)) + ", " +
             std::to_string(std::max(debit, 0.0)) + " FROM journal_entries WHERE entry_number = 'D" + n + "'");
    }

private:
    int documents_ = 0;
    int entries_ = 0;
};

constexpr const char* kToday = "2026-06-15";

TEST(DashboardStats, YearFiguresFollowTheGivenDayAndMatchTheProfitAndLoss) {
    DashboardBooks books;
    books.post("2026-03-10", books.revenue(), 0, 1500);
    books.post("2026-04-10", books.expense(), 400, 0);
    books.post("2026-04-11", books.expense(), 777, 0, /*posted=*/false);  // a draft: off the books
    books.post("2025-12-31", books.revenue(), 0, 999);
    books.invoice("sent", kToday, 100);          // due today: open, not overdue
    books.invoice("sent", "2026-06-14", 200);    // due yesterday: overdue
    books.invoice("overdue", "2026-09-01", 40);  // a mark not yet due again: taken back, as the list reads it
    books.invoice("draft", "2026-01-01", 1000);  // in nothing
    books.invoice("void", "2026-01-01", 1000);
    books.bill("draft", "2026-06-01", 30);       // a draft bill is off the books
    books.bill("unpaid", kToday, 70);
    books.bill("paid", "2026-01-01", 500);

    auto s = compute_dashboard_stats(books.db(), std::nullopt, false, kToday);
    ASSERT_TRUE(s) << format_app_error(s.error());
    auto pl = reports::compute_accrual_profit_loss(books.db(), "2026-01-01", "2026-12-31");
    EXPECT_DOUBLE_EQ(s->total_revenue, pl->total_revenue);
    EXPECT_DOUBLE_EQ(s->total_expenses, pl->total_expenses);
    EXPECT_DOUBLE_EQ(s->net_income, pl->net_income);
    EXPECT_DOUBLE_EQ(s->total_revenue, 1500);
    EXPECT_DOUBLE_EQ(s->total_expenses, 400);
    EXPECT_DOUBLE_EQ(s->accounts_receivable, 340);
    EXPECT_DOUBLE_EQ(s->overdue_receivables, 200);
    EXPECT_DOUBLE_EQ(s->receivables_outstanding, 340);
    EXPECT_DOUBLE_EQ(s->accounts_payable, 100);  // the ledger's control account, as posted here
    EXPECT_DOUBLE_EQ(s->payables_outstanding, 70);
    EXPECT_DOUBLE_EQ(s->overdue_payables, 0);
    EXPECT_EQ(s->total_customers, 2);
    EXPECT_EQ(s->total_vendors, 1);
    EXPECT_EQ(s->active_invoices, 3);
    EXPECT_EQ(s->unpaid_bills, 1);
    EXPECT_EQ(s->fiscal_year, 2026);
    EXPECT_EQ(s->period_start, "2026-01-01");
    EXPECT_EQ(s->period_end, kToday);  // never a day not yet come

    auto cash = compute_dashboard_stats(books.db(), 2026, true, kToday);
    auto cash_pl = reports::compute_profit_loss(books.db(), "2026-01-01", "2026-12-31");
    ASSERT_TRUE(cash && cash_pl);
    EXPECT_DOUBLE_EQ(cash->total_revenue, cash_pl->total_revenue);
    EXPECT_DOUBLE_EQ(compute_dashboard_stats(books.db(), 2025, false, kToday)->total_revenue, 999);
}

TEST(DashboardProjection, WindowsStartTodayAndOverlap) {
    DashboardBooks books;
    books.invoice("sent", kToday, 100);
    books.invoice("sent", "2026-07-30", 50);   // 45 days out
    books.invoice("sent", "2026-06-14", 999);  // already overdue: expected now, in every window
    books.invoice("draft", kToday, 999);
    books.bill("unpaid", "2026-09-13", 400);   // day 90
    auto rows = compute_cash_flow_projection(books.db(), kToday);
    ASSERT_EQ(rows.size(), 3u);
    struct Want {
        const char* label;
        double in, out;
        double overdue_in;
        std::int64_t invoices, bills;
    } want[] = {{"30 Days", 1099, 0, 999, 2, 0}, {"60 Days", 1149, 0, 999, 3, 0}, {"90 Days", 1149, 400, 999, 3, 1}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].period_label, want[i].label);
        EXPECT_DOUBLE_EQ(rows[i].expected_inflows, want[i].in) << want[i].label;
        EXPECT_DOUBLE_EQ(rows[i].expected_outflows, want[i].out) << want[i].label;
        EXPECT_DOUBLE_EQ(rows[i].net_cash_flow, want[i].in - want[i].out) << want[i].label;
        EXPECT_DOUBLE_EQ(rows[i].overdue_inflows, want[i].overdue_in) << want[i].label;
        EXPECT_DOUBLE_EQ(rows[i].overdue_outflows, 0) << want[i].label;
        EXPECT_EQ(rows[i].invoice_count, want[i].invoices) << want[i].label;
        EXPECT_EQ(rows[i].bill_count, want[i].bills) << want[i].label;
    }
}

TEST(DashboardRecentActivity, LatestByDocumentDateAcrossBothKinds) {
    DashboardBooks books;
    for (int d = 1; d <= 7; ++d) books.invoice("sent", kToday, d, d == 7 ? 2 : (d == 6 ? 3 : 1), "2026-05-0" + std::to_string(d));
    books.bill("unpaid", kToday, 10, "2026-05-08");
    books.bill("unpaid", kToday, 20, "2026-05-05");
    books.bill("unpaid", kToday, 30, "2026-04-01");

    auto five = list_recent_activity(books.db(), 5);
    ASSERT_TRUE(five);
    std::vector<std::string> dates;
    for (const auto& a : *five) dates.push_back(a.date);
    EXPECT_EQ(dates, (std::vector<std::string>{"2026-05-08", "2026-05-07", "2026-05-06", "2026-05-05", "2026-05-05"}));
    EXPECT_EQ((*five)[0].activity_type, "bill");
    EXPECT_EQ((*five)[0].description, "B-8 - Supply Co");
    EXPECT_EQ((*five)[1].description, "INV-7 - Ann");
    EXPECT_EQ((*five)[1].link, "/invoices/7");
    EXPECT_EQ((*five)[2].description, "INV-6 - Customer");
    EXPECT_EQ((*five)[3].activity_type, "invoice");  // equal dates: invoices before bills
    EXPECT_TRUE(list_recent_activity(books.db(), 0)->empty());
    EXPECT_EQ(list_recent_activity(books.db(), 10)->size(), 10u);
}

TEST(DashboardOverview, AFailedProfitAndLossGivesZeroStatsAndOneLine) {
    DashboardBooks books;
    books.invoice("sent", kToday, 100);
    books.exec("ALTER TABLE account_types RENAME TO account_types_hidden");
    testing::internal::CaptureStderr();
    auto d = load_dashboard_data(books.db(), false, kToday);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(d.stats.accounts_receivable, 0.0);
    EXPECT_EQ(d.stats.total_customers, 0);
    ASSERT_EQ(d.cash_flow_projection.size(), 3u);
    EXPECT_EQ(d.recent_activity.size(), 1u);
    // The projection reads the open documents alone and still answers.
    EXPECT_DOUBLE_EQ(d.cash_flow_projection[0].expected_inflows, 100);
    EXPECT_EQ(err.rfind("dashboard: stats unavailable: ", 0), 0u) << err;
}

TEST(DashboardChart, TwelveMonthsEndingWithTodaysMonth) {
    DashboardBooks books;
    auto empty = compute_dashboard_chart(books.db(), false, "2027-01-15");
    ASSERT_TRUE(empty);
    ASSERT_EQ(empty->revenue_expenses.size(), 12u);
    EXPECT_EQ(empty->revenue_expenses.front().month, "2026-02");
    EXPECT_EQ(empty->revenue_expenses.back().month, "2027-01");
    for (const auto& m : empty->revenue_expenses) EXPECT_EQ(m.revenue + m.expenses + m.net, 0.0) << m.month;
    EXPECT_EQ(empty->ar_aging.total + empty->ap_aging.total, 0.0);

    books.post("2026-03-31", books.revenue(), 0, 1200);
    books.post("2026-03-01", books.expense(), 1500, 0);
    books.post("2026-03-02", books.expense(), 333, 0, /*posted=*/false);  // a draft: off the books
    books.post("2026-11-20", books.revenue(), 80, 0);
    auto chart = compute_dashboard_chart(books.db(), false, "2027-01-15");
    ASSERT_TRUE(chart);
    const auto& march = chart->revenue_expenses[1];
    EXPECT_EQ(march.month, "2026-03");
    EXPECT_DOUBLE_EQ(march.revenue, 1200);
    EXPECT_DOUBLE_EQ(march.expenses, 1500);
    EXPECT_DOUBLE_EQ(march.net, -300);
    const auto sum = [&](auto field) {
        return std::accumulate(chart->revenue_expenses.begin(), chart->revenue_expenses.end(), 0.0,
                               [&](double acc, const auto& m) { return acc + m.*field; });
    };
    auto pl = reports::compute_accrual_profit_loss(books.db(), "2026-02-01", "2027-01-31");
    EXPECT_DOUBLE_EQ(sum(&models::MonthlyRevenueExpenses::revenue), pl->total_revenue);
    EXPECT_DOUBLE_EQ(sum(&models::MonthlyRevenueExpenses::expenses), pl->total_expenses);

    // Without the ledger's derived month totals the journal lines give the same months.
    books.exec("DROP TABLE qv_perf_ledger_month_totals");
    auto from_lines = compute_dashboard_chart(books.db(), false, "2027-01-15");
    ASSERT_TRUE(from_lines);
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_DOUBLE_EQ(from_lines->revenue_expenses[i].revenue, chart->revenue_expenses[i].revenue) << i;
        EXPECT_DOUBLE_EQ(from_lines->revenue_expenses[i].expenses, chart->revenue_expenses[i].expenses) << i;
    }

    auto cash = compute_dashboard_chart(books.db(), true, "2027-01-15");
    auto cash_march = reports::compute_profit_loss(books.db(), "2026-03-01", "2026-03-31");
    ASSERT_TRUE(cash && cash_march);
    EXPECT_DOUBLE_EQ(cash->revenue_expenses[1].revenue, cash_march->total_revenue);
    EXPECT_DOUBLE_EQ(cash->revenue_expenses[1].expenses, cash_march->total_expenses);
}

TEST(DashboardChart, AgeBucketsByDaysPastTheGivenDay) {
    DashboardBooks books;
    books.invoice("sent", kToday, 1);         // current
    books.invoice("sent", "2026-06-14", 2);   // 1 day
    books.invoice("sent", "2026-05-16", 4);   // 30 days
    books.invoice("sent", "2026-05-15", 8);   // 31 days
    books.invoice("sent", "2026-03-17", 16);  // 90 days
    books.invoice("sent", "2026-03-16", 32);  // 91 days
    books.invoice("sent", "", 64);            // no due date: total only
    books.invoice("draft", "2026-01-01", 1000);
    books.invoice("sent", "2026-01-01", -5);  // a negative balance is on the books too
    books.bill("unpaid", "2026-06-14", 7);
    auto chart = compute_dashboard_chart(books.db(), false, kToday);
    ASSERT_TRUE(chart);
    const auto& ar = chart->ar_aging;
    EXPECT_DOUBLE_EQ(ar.current, 1);
    EXPECT_DOUBLE_EQ(ar.days_1_30, 6);
    EXPECT_DOUBLE_EQ(ar.days_31_60, 8);
    EXPECT_DOUBLE_EQ(ar.days_61_90, 16);
    EXPECT_DOUBLE_EQ(ar.over_90, 27);
    EXPECT_DOUBLE_EQ(ar.total, 122);
    EXPECT_DOUBLE_EQ(chart->ap_aging.days_1_30, 7);
    EXPECT_DOUBLE_EQ(chart->ap_aging.total, 7);
}

TEST(DashboardChart, OneDayDecidesYearOverdueAndAgesOnTheLastDayOfTheYear) {
    DashboardBooks books;
    books.post("2026-12-31", books.revenue(), 0, 300);
    books.invoice("sent", "2026-12-31", 100);
    const char* day = "2026-12-31";  // late evening west of UTC, when UTC is already in 2027
    auto stats = compute_dashboard_stats(books.db(), std::nullopt, false, day);
    auto chart = compute_dashboard_chart(books.db(), false, day);
    ASSERT_TRUE(stats && chart);
    EXPECT_DOUBLE_EQ(stats->total_revenue, 300);
    EXPECT_EQ(stats->overdue_receivables, 0.0);
    EXPECT_DOUBLE_EQ(chart->ar_aging.current, 100);
    EXPECT_EQ(chart->revenue_expenses.back().month, "2026-12");
    EXPECT_DOUBLE_EQ(compute_cash_flow_projection(books.db(), day)[0].expected_inflows, 100);
}

// Open credits are on the control accounts and on the agings: the ledger's
// balances are given beside the cards' outstanding figures (the agings'),
// the overdue part is the overdue documents' home balances, and the windows
// hold what is overdue and what falls due in them, credits in none.
TEST(DashboardStats, ReceivablesAndPayablesAreTheControlAccountsWithOpenCredits) {
    DashboardBooks books;
    books.invoice("sent", "2026-07-01", 1000);
    books.invoice("sent", "2026-06-01", 200, 1, "2026-05-01", 1.25);  // overdue, 250 at home
    books.customer_credit(90);
    books.bill("unpaid", "2026-07-01", 400);
    books.vendor_credit(40);
    auto s = compute_dashboard_stats(books.db(), 2026, false, kToday);
    ASSERT_TRUE(s);
    const auto balance = [&](const char* number) {
        return books.real("SELECT SUM(debit_amount - credit_amount) FROM journal_entry_lines WHERE account_id = " +
                          std::to_string(books.account(number)));
    };
    EXPECT_DOUBLE_EQ(s->accounts_receivable, 1160);
    EXPECT_DOUBLE_EQ(s->accounts_receivable, balance("1100"));
    EXPECT_DOUBLE_EQ(s->accounts_payable, 360);
    EXPECT_DOUBLE_EQ(s->accounts_payable, -balance("2000"));
    EXPECT_DOUBLE_EQ(s->overdue_receivables, 250);
    EXPECT_DOUBLE_EQ(s->open_invoices, 1250);
    EXPECT_DOUBLE_EQ(s->open_customer_credits, 90);
    EXPECT_DOUBLE_EQ(s->receivables_outstanding, 1160);
    EXPECT_DOUBLE_EQ(s->open_bills, 400);
    EXPECT_DOUBLE_EQ(s->open_vendor_credits, 40);
    EXPECT_DOUBLE_EQ(s->payables_outstanding, 360);
    auto rows = compute_cash_flow_projection(books.db(), kToday);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_DOUBLE_EQ(rows[0].expected_inflows, 1250);  // the overdue 250 and the 1000 due on July 1; no credits
    EXPECT_DOUBLE_EQ(rows[0].overdue_inflows, 250);
    EXPECT_DOUBLE_EQ(rows[0].expected_outflows, 400);
    EXPECT_DOUBLE_EQ(rows[0].net_cash_flow, 850);
    auto chart = compute_dashboard_chart(books.db(), false, kToday);
    ASSERT_TRUE(chart);
    EXPECT_DOUBLE_EQ(chart->ap_aging.total, 360);
    EXPECT_DOUBLE_EQ(chart->ar_aging.total, 1160);
}

// The firm's case: open credits larger than what is not yet due. Overdue is
// the overdue invoices' balances, not capped at what is outstanding; the
// invoice due within 30 days is in the first window beside the overdue
// ones; bills due in the windows are outflows, the overdue bill in every
// window; an entry made by
// hand on the payables account is on the ledger's figure only.
TEST(DashboardStats, OverdueIsWhatIsOverdueAndEachWindowWhatFallsDueInIt) {
    DashboardBooks books;
    books.invoice("sent", "2026-05-01", 500);      // overdue
    books.invoice("partial", "2026-06-20", 300);   // due in 5 days
    books.invoice("sent", "2026-08-20", 70);       // due in 66 days
    books.customer_credit(700);
    books.bill("unpaid", "2026-06-01", 120);       // overdue
    books.bill("partial", "2026-07-10", 80);       // due in 25 days
    books.bill("unpaid", "2026-09-10", 45);        // due in 87 days
    books.control("2026-06-10", "2000", -1000);    // an accrual by hand
    auto s = compute_dashboard_stats(books.db(), std::nullopt, false, kToday);
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->overdue_receivables, 500);
    EXPECT_DOUBLE_EQ(s->receivables_outstanding, 170);  // 870 less the 700 credit
    EXPECT_DOUBLE_EQ(s->overdue_payables, 120);
    EXPECT_DOUBLE_EQ(s->payables_outstanding, 245);
    EXPECT_DOUBLE_EQ(s->accounts_payable, 1245);
    auto chart = compute_dashboard_chart(books.db(), false, kToday);
    ASSERT_TRUE(chart);
    EXPECT_DOUBLE_EQ(chart->ap_aging.total, s->payables_outstanding);
    EXPECT_DOUBLE_EQ(chart->ar_aging.total, s->receivables_outstanding);
    EXPECT_DOUBLE_EQ(chart->ar_aging.days_31_60, 500);
    EXPECT_DOUBLE_EQ(chart->ar_aging.current, 300 + 70 - 700);
    auto rows = compute_cash_flow_projection(books.db(), kToday);
    ASSERT_EQ(rows.size(), 3u);
    const double in[] = {800, 800, 870}, out[] = {200, 200, 245};  // the overdue 500 and 120 in every window
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(rows[i].expected_inflows, in[i]) << rows[i].period_label;
        EXPECT_DOUBLE_EQ(rows[i].expected_outflows, out[i]) << rows[i].period_label;
    }
}

// A company whose fiscal year starts in July: on December 30, 2026 the year
// figures are fiscal 2027's from July 1, 2026 through today (not the calendar
// year, never tomorrow), as its profit and loss has them.
TEST(DashboardStats, YearToDateIsTheCompanysFiscalYearThroughToday) {
    DashboardBooks books;
    books.exec("UPDATE company_settings SET fiscal_year_start_month = 7");
    books.post("2026-06-30", books.revenue(), 0, 1000);  // last fiscal year
    books.post("2026-07-01", books.revenue(), 0, 9830);
    books.post("2026-11-15", books.expense(), 8223.25, 0);
    books.post("2026-12-31", books.revenue(), 0, 555);   // a day not yet come
    const char* day = "2026-12-30";
    for (bool cash : {false, true}) {
        auto s = compute_dashboard_stats(books.db(), std::nullopt, cash, day);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->fiscal_year, 2027);
        EXPECT_EQ(s->period_start, "2026-07-01");
        EXPECT_EQ(s->period_end, "2026-12-30");
        auto pl = cash ? reports::compute_profit_loss(books.db(), "2026-07-01", "2026-12-30")
                       : reports::compute_accrual_profit_loss(books.db(), "2026-07-01", "2026-12-30");
        ASSERT_TRUE(pl);
        EXPECT_DOUBLE_EQ(s->total_revenue, pl->total_revenue) << cash;
        EXPECT_DOUBLE_EQ(s->net_income, pl->net_income) << cash;
        if (!cash) {
            EXPECT_DOUBLE_EQ(s->total_revenue, 9830);
            EXPECT_DOUBLE_EQ(s->net_income, 1606.75);
        }
    }
    // Fiscal 2026 asked for: July 1, 2025 to June 30, 2026, a whole past year.
    auto past = compute_dashboard_stats(books.db(), 2026, false, day);
    ASSERT_TRUE(past);
    EXPECT_EQ(past->period_start, "2025-07-01");
    EXPECT_EQ(past->period_end, "2026-06-30");
    EXPECT_DOUBLE_EQ(past->total_revenue, 1000);
    // A year yet to come has no figures.
    auto later = compute_dashboard_stats(books.db(), 2028, false, day);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->period_start, "2027-07-01");
    EXPECT_DOUBLE_EQ(later->total_revenue, 0);
}


// Random small books of a company whose year starts in July: invoices and
// bills of every status in dollars and at 1.2 dollars a unit, due on both
// sides of today, open credits on both sides, and entries on both sides of
// the fiscal year's start and of today. The cards' overdue figures, each
// window and the year figures equal what the rows themselves say, and the
// outstanding figures and the chart's ages the agings'.
TEST(DashboardProperty, RandomBooksTieToTheirRowsTheAgingsAndTheProfitAndLoss) {
    const char* day = "2026-12-30";
    const auto shifted = [](const char* from, int days) {
        return dates::format_civil_date(*dates::add_days(*dates::parse_civil_date(from), days));
    };
    const std::string window_end[] = {shifted(day, 30), shifted(day, 60), shifted(day, 90)};
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        DashboardBooks books;
        books.exec("UPDATE company_settings SET fiscal_year_start_month = 7");
        std::mt19937 gen(seed);
        std::uniform_int_distribution<int> offset(-120, 120), cents(1, 500000), pick(0, 5), coin(0, 1), back(0, 150);
        const char* invoice_statuses[] = {"sent", "partial", "overdue", "paid", "draft", "void"};
        const char* bill_statuses[] = {"unpaid", "partial", "unpaid", "paid", "draft", "void"};
        std::int64_t overdue_in = 0, overdue_out = 0, open_in = 0, open_out = 0, window_in[3] = {}, window_out[3] = {};
        const auto tally = [&](bool open, bool overdue, const std::string& due, std::int64_t home, std::int64_t& od,
                               std::int64_t& all, std::int64_t (&windows)[3]) {
            if (!open) return;
            all += home;
            if (overdue) od += home;
            for (int w = 0; w < 3; ++w)
                if (overdue || (due >= day && due <= window_end[w])) windows[w] += home;
        };
        for (int n = 0; n < 14; ++n) {
            const int k = pick(gen);
            const std::string due = shifted(day, offset(gen));
            const double rate = coin(gen) ? 1.2 : 1.0;
            const double balance = k == 3 ? 0.0 : cents(gen) / 100.0;
            books.invoice(invoice_statuses[k], due, balance, 1, shifted(day, -back(gen)), rate);
            // Marked or not, overdue once due before today with something owed (no late fee here).
            tally(k < 3, due < day, due, to_cents(balance * rate), overdue_in, open_in, window_in);
            const int b = pick(gen);
            const std::string bill_due = shifted(day, offset(gen));
            const double bill_rate = coin(gen) ? 1.2 : 1.0;
            const double owed = b == 3 ? 0.0 : cents(gen) / 100.0;
            books.bill(bill_statuses[b], bill_due, owed, shifted(day, -back(gen)), bill_rate);
            tally(b < 3, bill_due < day, bill_due, to_cents(owed * bill_rate), overdue_out, open_out, window_out);
        }
        std::int64_t credits_in = 0, credits_out = 0;
        for (int c = coin(gen) + coin(gen); c > 0; --c) {
            const double a = cents(gen) / 100.0;
            books.customer_credit(a, shifted(day, -back(gen)));
            credits_in += to_cents(a);
        }
        for (int c = coin(gen) + coin(gen); c > 0; --c) {
            const double a = cents(gen) / 100.0;
            books.vendor_credit(a, shifted(day, -back(gen)));
            credits_out += to_cents(a);
        }
        std::int64_t revenue = 0, expenses = 0;
        for (int e = 0; e < 10; ++e) {
            const std::string date = shifted(day, offset(gen) * 3);
            const double a = cents(gen) / 100.0;
            const bool income = coin(gen);
            books.post(date, income ? books.revenue() : books.expense(), income ? 0 : a, income ? a : 0);
            if (date >= "2026-07-01" && date <= day) (income ? revenue : expenses) += to_cents(a);
        }

        auto s = compute_dashboard_stats(books.db(), std::nullopt, false, day);
        ASSERT_TRUE(s);
        EXPECT_EQ(to_cents(s->overdue_receivables), overdue_in);
        EXPECT_EQ(to_cents(s->overdue_payables), overdue_out);
        EXPECT_EQ(to_cents(s->open_invoices), open_in);
        EXPECT_EQ(to_cents(s->open_bills), open_out);
        EXPECT_EQ(to_cents(s->receivables_outstanding), open_in - credits_in);
        EXPECT_EQ(to_cents(s->payables_outstanding), open_out - credits_out);
        EXPECT_EQ(s->period_start, "2026-07-01");
        EXPECT_EQ(s->period_end, day);
        EXPECT_EQ(to_cents(s->total_revenue), revenue);
        EXPECT_EQ(to_cents(s->total_expenses), expenses);
        EXPECT_EQ(to_cents(s->net_income), revenue - expenses);
        auto rows = compute_cash_flow_projection(books.db(), day);
        ASSERT_EQ(rows.size(), 3u);
        for (int w = 0; w < 3; ++w) {
            EXPECT_EQ(to_cents(rows[w].expected_inflows), window_in[w]) << w;
            EXPECT_EQ(to_cents(rows[w].expected_outflows), window_out[w]) << w;
        }
        auto chart = compute_dashboard_chart(books.db(), false, day);
        auto ar = reports::compute_receivables_aging(books.db(), day);
        auto ap = reports::compute_payables_aging(books.db(), day);
        ASSERT_TRUE(chart && ar && ap);
        const auto same = [](const models::AgingTotals& a, const models::AgingTotals& b) {
            EXPECT_EQ(to_cents(a.current), to_cents(b.current));
            EXPECT_EQ(to_cents(a.days_1_30), to_cents(b.days_1_30));
            EXPECT_EQ(to_cents(a.days_31_60), to_cents(b.days_31_60));
            EXPECT_EQ(to_cents(a.days_61_90), to_cents(b.days_61_90));
            EXPECT_EQ(to_cents(a.over_90), to_cents(b.over_90));
            EXPECT_EQ(to_cents(a.total), to_cents(b.total));
        };
        same(chart->ar_aging, ar->totals);
        same(chart->ap_aging, ap->totals);
        EXPECT_EQ(to_cents(s->receivables_outstanding), to_cents(ar->totals.total));
        EXPECT_EQ(to_cents(s->payables_outstanding), to_cents(ap->totals.total));
    }
}

// The active customer and vendor counts walk only the retired parties: each
// of their reads of a party table is the whole table's count or a range of
// its is_active index, never every active party, with or without planner
// statistics.
TEST(DashboardStats, ActiveCountsWalkOnlyTheRetiredParties) {
    DashboardBooks books;
    for (int n = 0; n < 300; ++n)
        books.exec("INSERT INTO customers (company_name) VALUES ('Many " + std::to_string(n) +
                   "'); INSERT INTO vendors (company_name) VALUES ('Many " + std::to_string(n) + "')");
    for (bool statistics : {false, true}) {
        if (statistics) books.exec("ANALYZE");
        std::vector<std::string> ran;
        {
            auto g = db::lock_connection(books.db());
            ran = test::statements_run(g.conn(), [&] {
                auto s = compute_dashboard_stats(books.db(), std::nullopt, false, kToday);
                ASSERT_TRUE(s);
                EXPECT_EQ(s->total_customers, 302);
                EXPECT_EQ(s->total_vendors, 301);
            });
        }
        int counts = 0;
        for (const auto& [table, index] : {std::pair{"customers", "idx_customers_active"},
                                           std::pair{"vendors", "idx_vendors_active"}}) {
            for (const std::string& sql : ran) {
                if (sql.find(std::string("FROM ") + table + " WHERE is_active") == std::string::npos) continue;
                ++counts;
                auto g = db::lock_connection(books.db());
                const std::string plan = test::statement_plan(g.conn(), sql);
                const std::string searched = std::string("SEARCH ") + table + " USING COVERING INDEX " + index;
                for (const char* range : {" (is_active<?)\n", " (is_active>?)\n", " (is_active=?)\n"})
                    EXPECT_NE(plan.find(searched + range), std::string::npos) << statistics << "\n" << plan;
                EXPECT_EQ(plan.find(std::string("SCAN ") + table + " USING COVERING INDEX " + index),
                          std::string::npos)
                    << statistics << ": every party walked\n" << plan;
            }
        }
        EXPECT_EQ(counts, 2) << statistics;
    }
}

}  // namespace
}  // namespace qv::ledger
