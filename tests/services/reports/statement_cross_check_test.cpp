// The statements agree with each other and with the ledger to the cent, on a
// company with two fiscal years starting in July, adjusting and unposted
// entries, a retired account, a reversal and a one-cent balance.
#include <gtest/gtest.h>

#include <algorithm>

#include "models/ledger/journal_entry.hpp"
#include "services/ledger/trial_balance.hpp"
#include "services/reports/balance_sheet.hpp"
#include "services/reports/cash_flow.hpp"
#include "services/reports/profit_loss.hpp"
#include "services/reports/trial_balances.hpp"
#include "support/statement_books.hpp"
#include "util/money.hpp"

using namespace qv;
using qv::test::EntryFlags;

// SetUp posts two fiscal years of entries, and each test then computes the same figure by two
// routes, such as a sheet's earnings and the income statement's net income, and compares them. A
// new posting shifts the literal totals in several tests, so those must be worked out again with
// it.
class StatementCrossCheck : public ::testing::Test {
protected:
    test::StatementBooks books;

    void SetUp() override {
        // With July as the first month, 2025-06-30 and 2025-07-01 fall in different fiscal years,
        // which the closing tests depend on.
        books.set_fiscal_year_start_month(7);
        books.exec("INSERT INTO accounts (account_number, name, account_type_id, is_active) VALUES ('6950', 'Old Expense', 15, 0)");
        // Fiscal year 2024-07-01 .. 2025-06-30.
        books.post("2024-07-05", {{"1010", 10000, 0}, {"3000", 0, 10000}});
        // Each line reads account number, debit, credit, and the two sides of an entry are equal.
        books.post("2024-08-10", {{"1100", 500, 0}, {"4000", 0, 500}}, {.source_type = "invoice"});
        books.post("2024-09-01", {{"1010", 300, 0}, {"1100", 0, 300}});
        books.post("2024-10-01", {{"6200", 1200, 0}, {"1010", 0, 1200}});
        books.post("2024-11-15", {{"6300", 120, 0}, {"2000", 0, 120}});
        books.post("2025-01-10", {{"1500", 2000, 0}, {"1010", 0, 2000}});
        books.post("2025-02-02", {{"6700", 0.01, 0}, {"1010", 0, 0.01}});
        // Posted to the account created inactive above: its 75.25 must still count in the year's
        // expenses.
        books.post("2025-03-03", {{"6950", 75.25, 0}, {"1010", 0, 75.25}});
        // Adjusting but not posted, so its 50 must appear in no statement. The next entry is
        // adjusting and posted on the year's last day, so it does count, but only for that year.
        books.post("2025-06-15", {{"6400", 50, 0}, {"2300", 0, 50}}, {.posted = false, .adjusting = true});
        books.post("2025-06-30", {{"6600", 100, 0}, {"1510", 0, 100}}, {.adjusting = true});
        // Fiscal year 2025-07-01 .. 2026-06-30 (nothing dated 2025-07-01).
        const auto invoice = books.post("2025-08-01", {{"1100", 250, 0}, {"4100", 0, 250}}, {.source_type = "invoice"});
        // Cancels the 250 invoice through the id that post returned; the same day it is billed
        // again at 275. Account 1100 then stands at 500 - 300 + 250 - 250 + 275 = 475.
        books.post("2025-08-05", {{"4100", 250, 0}, {"1100", 0, 250}}, {.source_type = "reversal", .reverses = invoice});
        books.post("2025-08-05", {{"1100", 275, 0}, {"4100", 0, 275}}, {.source_type = "invoice"});
        books.post("2025-09-09", {{"1010", 800, 0}, {"4000", 0, 800}});
        books.post("2025-10-10", {{"1010", 5000, 0}, {"2500", 0, 5000}});
        books.post("2025-11-11", {{"3100", 400, 0}, {"1010", 0, 400}});
        books.post("2025-12-01", {{"6800", 90, 0}, {"2100", 0, 90}});
        books.post("2025-12-31", {{"6500", 60, 0}, {"1300", 0, 60}}, {.adjusting = true});
    }

    // Sums of doubles can differ in their last bits, so totals are compared as whole cents.
    static std::int64_t cents(double v) { return to_cents(v); }
    // A missing line counts as 0.0. The year-end test needs this, since a sheet may leave out a
    // line with nothing in it.
    static double line_balance(const std::vector<models::AccountBalanceRow>& lines, const std::string& name) {
        for (const auto& l : lines)
            if (l.account_name == name) return l.balance;
        return 0.0;
    }
};

namespace {

// Chosen around the postings: the first date is before any entry, 2025-06-30 and 2025-07-01 lie on
// either side of the year end, 2025-08-05 has the reversal and the new invoice, and the last is
// after every entry.
const char* const kCrossCheckDates[] = {"2024-07-04", "2024-12-31", "2025-02-02", "2025-06-30",
                                   "2025-07-01", "2025-08-05", "2025-12-31", "2026-03-31"};

}  // namespace

TEST_F(StatementCrossCheck, BalanceSheetBalancesToTheCentOnBothBases) {
    for (const char* date : kCrossCheckDates) {
        for (bool cash : {false, true}) {
            auto bs = cash ? reports::compute_cash_balance_sheet(books.db(), date)
                           : reports::compute_balance_sheet(books.db(), date);
            ASSERT_TRUE(bs) << bs.error().message();
            EXPECT_EQ(cents(bs->total_assets), cents(bs->total_liabilities) + cents(bs->total_equity))
                << date << (cash ? " cash" : " accrual");
            EXPECT_EQ(bs->basis, cash ? "cash" : "accrual");
        }
    }
    // The one-cent expense is in this year's earnings (not hidden): 2025-02-02.
    auto bs = reports::compute_balance_sheet(books.db(), "2025-02-02");
    ASSERT_TRUE(bs);
    // Gives -820.01. The 2000 moved from 1010 to 1500 in January is not an expense, and the 75.25
    // is dated a month later.
    EXPECT_DOUBLE_EQ(line_balance(bs->equity, "Current Year Earnings"), 500 - 1200 - 120 - 0.01);
}

TEST_F(StatementCrossCheck, TrialBalanceTiesAndMatchesTheLedgerOutsideTheIncomeStatement) {
    for (const char* date : kCrossCheckDates) {
        auto tb = reports::compute_trial_balance(books.db(), date);
        ASSERT_TRUE(tb) << tb.error().message();
        EXPECT_EQ(cents(tb->total_debits), cents(tb->total_credits)) << date;
        auto ledger_tb = ledger::compute_trial_balance(books.db(), date);
        ASSERT_TRUE(ledger_tb);
        // Balance-sheet accounts other than retained earnings carry the ledger's figures.
        for (const auto& row : ledger_tb->entries) {
            const char first = row.account_number.front();
            // These accounts differ by design: the report shows income and expense for the current
            // year only and moves earlier years into 3200, while the ledger's version does no such
            // closing.
            if (first == '4' || first == '5' || first == '6' || row.account_number == "3200") continue;
            auto it = std::find_if(tb->accounts.begin(), tb->accounts.end(),
                                   [&](const auto& r) { return r.account_number == row.account_number; });
            const double net = row.debit_balance - row.credit_balance;
            // The report leaves out rows with no balance, so an account the ledger nets to zero
            // need not be found.
            if (cents(net) == 0) continue;
            ASSERT_NE(it, tb->accounts.end()) << date << " " << row.account_number;
            EXPECT_EQ(cents(it->debit_balance - it->credit_balance), cents(net)) << date << " " << row.account_number;
        }
    }
}

TEST_F(StatementCrossCheck, YearNetIncomeIsTheSheetsEarningsAndMovesIntoRetainedEarnings) {
    auto pl = reports::compute_accrual_profit_loss(books.db(), "2024-07-01", "2025-06-30");
    ASSERT_TRUE(pl);
    // 500 revenue; 1200 + 120 + 0.01 + 75.25 (retired) + 100 expenses (the unposted 50 is off the books).
    EXPECT_DOUBLE_EQ(pl->net_income, 500 - 1495.26);
    // No entry is dated 2025-07-01, so whatever changes between these two sheets comes from the
    // closing alone.
    auto last_day = reports::compute_balance_sheet(books.db(), "2025-06-30");
    auto next_day = reports::compute_balance_sheet(books.db(), "2025-07-01");
    ASSERT_TRUE(last_day && next_day);
    EXPECT_EQ(cents(line_balance(last_day->equity, "Current Year Earnings")), cents(pl->net_income));
    // Net income is -995.26, so retained earnings must fall by 99526 cents overnight while current
    // year earnings return to zero.
    EXPECT_EQ(cents(line_balance(next_day->equity, "Retained Earnings")) -
                  cents(line_balance(last_day->equity, "Retained Earnings")),
              cents(pl->net_income));
    EXPECT_EQ(line_balance(next_day->equity, "Current Year Earnings"), 0.0);

    auto tb = reports::compute_trial_balance(books.db(), "2025-07-01");
    ASSERT_TRUE(tb);
    auto re = std::find_if(tb->accounts.begin(), tb->accounts.end(),
                           [](const auto& r) { return r.account_number == "3200"; });
    ASSERT_NE(re, tb->accounts.end());
    EXPECT_EQ(cents(re->debit_balance - re->credit_balance), -cents(pl->net_income));  // a loss: a debit
}

TEST_F(StatementCrossCheck, CashFlowEndsAtTheLedgersCash) {
    // A full fiscal year, half of the next, a span that encloses every entry and starts before the
    // first, and a single day whose only movement is the one-cent expense.
    const std::pair<const char*, const char*> periods[] = {
        {"2024-07-01", "2025-06-30"}, {"2025-07-01", "2025-12-31"}, {"2024-01-01", "2026-06-30"}, {"2025-02-02", "2025-02-02"}};
    for (const auto& [from, to] : periods) {
        auto cf = reports::compute_cash_flow(books.db(), from, to);
        ASSERT_TRUE(cf) << cf.error().message();
        EXPECT_EQ(cents(cf->beginning_cash), cents(books.type_balance(1, from, true))) << from;
        EXPECT_EQ(cents(cf->ending_cash), cents(books.type_balance(1, to))) << from << ".." << to;
        auto pl = reports::compute_accrual_profit_loss(books.db(), from, to);
        ASSERT_TRUE(pl);
        // front() on an empty vector is undefined behaviour, so this has to stop the test first.
        ASSERT_FALSE(cf->operating_activities.empty());
        EXPECT_EQ(cf->operating_activities.front().description, "Net Income");
        EXPECT_EQ(cents(cf->operating_activities.front().amount), cents(pl->net_income));
    }
}

TEST_F(StatementCrossCheck, AdjustedTrialBalanceColumnsAddUp) {
    auto atb = reports::compute_adjusted_trial_balance(books.db(), "2025-12-31");
    ASSERT_TRUE(atb) << atb.error().message();
    EXPECT_EQ(atb->fiscal_year_start, "2025-07-01");
    EXPECT_EQ(atb->adjusting_entry_count, 1);  // 2025-12-31; the June ones are last year's
    EXPECT_DOUBLE_EQ(atb->total_adjustment_debit, 60);
    EXPECT_DOUBLE_EQ(atb->total_adjustment_credit, 60);
    EXPECT_EQ(cents(atb->total_adjusted_debit), cents(atb->total_adjusted_credit));
    // The unadjusted columns must tie by themselves too: each adjusting entry balances, so setting
    // it apart takes equal amounts from both sides.
    EXPECT_EQ(cents(atb->total_unadjusted_debit), cents(atb->total_unadjusted_credit));
    auto tb = reports::compute_trial_balance(books.db(), "2025-12-31");
    ASSERT_TRUE(tb);
    // The adjusted columns are the ordinary trial balance of the same date, reached by another
    // route.
    EXPECT_DOUBLE_EQ(atb->total_adjusted_debit, tb->total_debits);
}
