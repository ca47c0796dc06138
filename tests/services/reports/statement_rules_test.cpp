// The rules of the balance sheet, the trial balances and the fiscal year,
// each on the smallest books that show it.
#include <gtest/gtest.h>

#include <algorithm>

#include "json/json.hpp"
#include "services/reports/balance_sheet.hpp"
#include "services/reports/fiscal_year.hpp"
#include "services/reports/profit_loss.hpp"
#include "services/reports/trial_balances.hpp"
#include "support/statement_books.hpp"

using namespace qv;
using qv::test::EntryFlags;

namespace {

// Returns nullptr when the account has no row, which some tests expect. The pointer refers into
// tb.accounts, so it is valid only while that report exists and is not changed.
const models::TrialBalanceRow* tb_row(const models::TrialBalanceReport& tb, const std::string& number) {
    auto it = std::find_if(tb.accounts.begin(), tb.accounts.end(),
                           [&](const auto& r) { return r.account_number == number; });
    return it == tb.accounts.end() ? nullptr : &*it;
}

}  // namespace

TEST(FiscalYearStart, DateAndStartMonthTable) {
    // A start month later than the date's month belongs to the year before: 2025-03-15 with month
    // 7 gives 2024-07-01. A bare "2025" counts as January. An unreadable year falls back to 1970,
    // so "abcd-03-01" with month 7 lands in 1969.
    const struct {
        const char* date;
        int month;
        const char* start;
    } cases[] = {
        {"2025-03-15", 7, "2024-07-01"}, {"2025-07-01", 7, "2025-07-01"}, {"2025-12-31", 7, "2025-07-01"},
        {"2025-01-01", 1, "2025-01-01"}, {"2025", 1, "2025-01-01"},       {"2025", 7, "2024-07-01"},
        {"abcd-03-01", 7, "1969-07-01"}, {"2026-06-30", 12, "2025-12-01"}, {"", 1, "1970-01-01"},
    };
    for (const auto& c : cases) EXPECT_EQ(reports::fiscal_year_start_date(c.date, c.month), c.start) << c.date;
}

TEST(FiscalYearStart, StartMonthFromSettingsIsClamped) {
    // Values below 1 act as January and 13 acts as December, hence 2024-12-01 for a date in March
    // 2025. NULL and a missing settings row both mean January.
    const struct {
        const char* value;  // SQL value of fiscal_year_start_month; nullptr: no settings row
        const char* start_of_2025_03_15;
    } cases[] = {{"NULL", "2025-01-01"}, {"0", "2025-01-01"}, {"-4", "2025-01-01"}, {"13", "2024-12-01"},
                 {"7", "2024-07-01"},    {nullptr, "2025-01-01"}};
    for (const auto& c : cases) {
        // New books for each case, since one of them deletes the settings row.
        test::StatementBooks books;
        // The value is pasted in as SQL text, so "NULL" becomes a real NULL and not a string.
        if (c.value) books.exec(std::string("UPDATE company_settings SET fiscal_year_start_month = ") + c.value);
        else books.exec("DELETE FROM company_settings");
        EXPECT_EQ(reports::fiscal_year_start(books.db(), "2025-03-15"), c.start_of_2025_03_15)
            << (c.value ? c.value : "no row");
    }
}

TEST(StatementLines, ACentIsListedAndLessIsNot) {
    // An amount is listed when it rounds to at least one cent: 0.005 does, 0.004 does not.
    const struct {
        double amount;
        bool listed;
    } cases[] = {{0.01, true}, {0.004, false}, {0.005, true}, {0.011, true}, {0.0, false}};
    for (const auto& c : cases) {
        test::StatementBooks books;
        books.post("2025-03-01", {{"6700", c.amount, 0}, {"1010", 0, c.amount}});
        books.post("2025-03-01", {{"1020", 5, 0}, {"1020", 0, 5}});  // debits equal credits: never listed
        auto pl = reports::compute_accrual_profit_loss(books.db(), "2025-01-01", "2025-12-31");
        auto bs = reports::compute_balance_sheet(books.db(), "2025-12-31");
        auto tb = reports::compute_trial_balance(books.db(), "2025-12-31");
        ASSERT_TRUE(pl && bs && tb);
        EXPECT_EQ(pl->expenses.size(), c.listed ? 1u : 0u) << c.amount;
        EXPECT_EQ(bs->assets.size(), c.listed ? 1u : 0u) << c.amount;
        // Two rows, the expense and the 1010 it was paid from; the balanced 1020 adds none.
        EXPECT_EQ(tb->accounts.size(), c.listed ? 2u : 0u) << c.amount;
        // Compared without tolerance: an amount too small to list must be missing from both totals
        // alike, not left over in one of them.
        EXPECT_EQ(tb->total_debits, tb->total_credits) << c.amount;
        EXPECT_EQ(bs->total_assets, bs->total_liabilities + bs->total_equity) << c.amount;
        // Negative zero equals 0.0 in a comparison, so only the sign bit shows whether an empty
        // total would print as -0.0.
        EXPECT_FALSE(std::signbit(pl->total_revenue));
    }
}

TEST(BalanceSheetRules, CashBasisTakesOutReceivablesAndPayables) {
    test::StatementBooks books;
    books.post("2025-02-01", {{"1100", 300, 0}, {"4000", 0, 300}});
    books.post("2025-02-02", {{"6300", 120, 0}, {"2000", 0, 120}});
    books.post("2025-02-03", {{"1010", 1000, 0}, {"3000", 0, 1000}});
    // Without the 300 receivable and the 120 payable, assets are 1000. Equity is 1000 paid in,
    // plus earnings of 300 - 120 = 180, less an adjustment of 180, which is 1000 again.
    auto cash = reports::compute_cash_balance_sheet(books.db(), "2025-12-31");
    ASSERT_TRUE(cash);
    EXPECT_EQ(cash->basis, "cash");
    ASSERT_EQ(cash->assets.size(), 1u);
    EXPECT_EQ(cash->assets[0].account_number, "1010");
    EXPECT_TRUE(cash->liabilities.empty());
    ASSERT_EQ(cash->equity.size(), 3u);
    EXPECT_EQ(cash->equity[1].account_name, "Current Year Earnings");
    EXPECT_EQ(cash->equity[2].account_name, "Cash Basis Adjustment");
    // The adjustment is a computed line with no account behind it, so its number is empty.
    EXPECT_EQ(cash->equity[2].account_number, "");
    EXPECT_DOUBLE_EQ(cash->equity[2].balance, -180);
    EXPECT_DOUBLE_EQ(cash->total_assets, cash->total_liabilities + cash->total_equity);

    test::StatementBooks plain;
    plain.post("2025-02-03", {{"1010", 1000, 0}, {"3000", 0, 1000}});
    auto a = reports::compute_balance_sheet(plain.db(), "2025-12-31");
    auto c = reports::compute_cash_balance_sheet(plain.db(), "2025-12-31");
    ASSERT_TRUE(a && c);
    // Comparing the whole JSON also catches a zero adjustment line, which must not be there when
    // there is nothing to take out.
    EXPECT_EQ(json::write(a->equity), json::write(c->equity));  // no adjustment line
}

TEST(BalanceSheetRules, PriorYearsProfitWithoutARetainedEarningsAccount) {
    test::StatementBooks books;
    // Both the role and the number are changed, so the account can be found by neither. The
    // reports must then supply a "3200" line of their own.
    books.exec("UPDATE accounts SET system_role = NULL, account_number = '3250' WHERE account_number = '3200'");
    books.post("2024-05-01", {{"1010", 700, 0}, {"4000", 0, 700}});
    books.post("2025-05-01", {{"1010", 100, 0}, {"3100", 0, 100}});
    auto bs = reports::compute_balance_sheet(books.db(), "2025-06-30");
    ASSERT_TRUE(bs);
    // The owner's 3100 and the supplied line, nothing more: this year has no income, so no
    // earnings line appears.
    ASSERT_EQ(bs->equity.size(), 2u);
    EXPECT_EQ(bs->equity[0].account_number, "3100");
    EXPECT_EQ(bs->equity[1].account_number, "3200");
    EXPECT_EQ(bs->equity[1].account_name, "Retained Earnings");
    EXPECT_DOUBLE_EQ(bs->equity[1].balance, 700);
    auto tb = reports::compute_trial_balance(books.db(), "2025-06-30");
    ASSERT_TRUE(tb);
    // The trial balance has to supply the same row, or its credits would be 700 short of its
    // debits.
    const auto* re = tb_row(*tb, "3200");
    ASSERT_NE(re, nullptr);
    EXPECT_EQ(re->account_type, "Retained Earnings");
    EXPECT_DOUBLE_EQ(re->credit_balance, 700);
}

TEST(TrialBalanceRules, PriorYearsIncomeClosesIntoRetainedEarnings) {
    // The earlier income is rounded to cents and added to the account's credit: 0.004 changes
    // nothing and 0.006 adds a cent. A loss of 80 against 50 turns the row into a 30 debit, a loss
    // of 50 removes it, and 25 creates a row where the account had none.
    const struct {
        double prior_income;
        double retained_credit;  // the retained-earnings account's own credit balance
        double debit, credit;    // its row afterwards
        bool listed;
    } cases[] = {
        {0.004, 50, 0, 50, true},  {0.006, 50, 0, 50.01, true}, {-80, 50, 30, 0, true},
        {-50, 50, 0, 0, false},    {25, 0, 0, 25, true},
    };
    for (const auto& c : cases) {
        test::StatementBooks books;
        books.set_fiscal_year_start_month(7);
        // Skipped at zero so that 3200 has no entries at all in the last case, and its row can
        // come only from the closing.
        if (c.retained_credit != 0) books.post("2023-01-01", {{"1010", c.retained_credit, 0}, {"3200", 0, c.retained_credit}});
        // A loss is posted as an expense with its sign turned, since the amounts of a line are
        // given as positive debits or credits.
        if (c.prior_income > 0) books.post("2025-06-30", {{"1010", c.prior_income, 0}, {"4000", 0, c.prior_income}});
        else books.post("2025-06-30", {{"6200", -c.prior_income, 0}, {"1010", 0, -c.prior_income}});
        books.post("2025-07-01", {{"1010", 10, 0}, {"4000", 0, 10}});  // this year's stays in its row
        auto tb = reports::compute_trial_balance(books.db(), "2025-07-31");
        ASSERT_TRUE(tb);
        const auto* re = tb_row(*tb, "3200");
        ASSERT_EQ(re != nullptr, c.listed) << c.prior_income;
        if (re) {
            EXPECT_DOUBLE_EQ(re->debit_balance, c.debit) << c.prior_income;
            EXPECT_DOUBLE_EQ(re->credit_balance, c.credit) << c.prior_income;
        }
        const auto* revenue = tb_row(*tb, "4000");
        ASSERT_NE(revenue, nullptr);
        // Only the July 10 remains on 4000. Income from before the year start must have left this
        // row, or it would be counted both here and in 3200.
        EXPECT_DOUBLE_EQ(revenue->credit_balance, 10) << c.prior_income;
        EXPECT_EQ(tb->total_debits, tb->total_credits) << c.prior_income;
    }
}

TEST(TrialBalanceRules, AdjustmentsAreThePostedAdjustingEntriesOfTheYear) {
    test::StatementBooks books;
    books.set_fiscal_year_start_month(7);
    books.post("2025-08-01", {{"6200", 100, 0}, {"1010", 0, 100}});
    // Computed before any adjusting entry exists, so the adjusted columns must repeat the
    // unadjusted ones row by row.
    auto none = reports::compute_adjusted_trial_balance(books.db(), "2025-12-31");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->adjusting_entry_count, 0);
    for (const auto& r : none->accounts) {
        EXPECT_EQ(r.adjustment_debit + r.adjustment_credit, 0.0);
        EXPECT_EQ(r.unadjusted_debit, r.adjusted_debit);
        EXPECT_EQ(r.unadjusted_credit, r.adjusted_credit);
    }
    books.post("2025-09-30", {{"6400", 40, 0}, {"1300", 0, 40}}, {.posted = false, .adjusting = true});
    books.post("2025-06-30", {{"6500", 30, 0}, {"1300", 0, 30}}, {.adjusting = true});  // last year
    books.post("2025-10-31", {{"6600", 25, 0}, {"1510", 0, 25}}, {.adjusting = true});
    auto atb = reports::compute_adjusted_trial_balance(books.db(), "2025-12-31");
    ASSERT_TRUE(atb);
    // Of the three adjusting entries one is unposted and one belongs to last year, which leaves
    // the October one.
    EXPECT_EQ(atb->adjusting_entry_count, 1);
    EXPECT_DOUBLE_EQ(atb->total_adjustment_debit, 25);
    auto row = std::find_if(atb->accounts.begin(), atb->accounts.end(),
                            [](const auto& r) { return r.account_number == "6400"; });
    EXPECT_EQ(row, atb->accounts.end());  // unposted: off the books, neither a figure nor an adjustment
    // This account has nothing but the adjustment, so its row must be listed although its
    // unadjusted side is zero: 0 + 25 = 25.
    auto depreciation = std::find_if(atb->accounts.begin(), atb->accounts.end(),
                                     [](const auto& r) { return r.account_number == "6600"; });
    ASSERT_NE(depreciation, atb->accounts.end());
    EXPECT_DOUBLE_EQ(depreciation->unadjusted_debit, 0);
    EXPECT_DOUBLE_EQ(depreciation->adjustment_debit, 25);
    EXPECT_DOUBLE_EQ(depreciation->adjusted_debit, 25);
}

TEST(TrialBalanceRules, FiscalYearBalancesAreYearToDateDebitsMinusCredits) {
    test::StatementBooks books;
    books.set_fiscal_year_start_month(7);
    books.post("2025-06-30", {{"1010", 500, 0}, {"4000", 0, 500}});
    books.post("2025-07-02", {{"1010", 80, 0}, {"4000", 0, 80}});
    books.post("2025-07-03", {{"6200", 30, 0}, {"1010", 0, 30}});
    auto fy = reports::compute_fiscal_year_balances(books.db(), "2026-03-01");
    ASSERT_TRUE(fy);
    EXPECT_EQ(fy->fiscal_year_start, "2025-07-01");
    // Only the income and expense accounts are returned; 1010 moved in the year too but is absent.
    ASSERT_EQ(fy->balances.size(), 2u);
    EXPECT_EQ(fy->balances[0].account_id, books.account("4000"));
    // Debits minus credits makes income negative. The 500 of 2025-06-30 is before the year start
    // and left out, so -80 and not -580.
    EXPECT_DOUBLE_EQ(fy->balances[0].balance, -80);
    EXPECT_DOUBLE_EQ(fy->balances[1].balance, 30);
}

TEST(StatementRules, EmptyCompanyGivesEmptyStatements) {
    test::StatementBooks books;
    auto pl = reports::compute_accrual_profit_loss(books.db(), "2025-01-01", "2025-12-31");
    auto bs = reports::compute_cash_balance_sheet(books.db(), "2025-12-31");
    auto tb = reports::compute_trial_balance(books.db(), "2025-12-31");
    auto atb = reports::compute_adjusted_trial_balance(books.db(), "2025-12-31");
    auto fy = reports::compute_fiscal_year_balances(books.db(), "2025-12-31");
    ASSERT_TRUE(pl && bs && tb && atb && fy);
    // Fixes the exact output for no data: key order, empty arrays instead of null, and totals
    // written as 0.0. A new or renamed field has to be changed here as well.
    EXPECT_EQ(json::write(*pl),
              R"({"start_date":"2025-01-01","end_date":"2025-12-31","revenue":[],"total_revenue":0.0,"expenses":[],)"
              R"("total_expenses":0.0,"net_income":0.0,"basis":"accrual","undated_settlement_count":0})");
    // Equity is empty too, so a zero earnings or adjustment line must not be added.
    EXPECT_TRUE(bs->assets.empty() && bs->equity.empty());
    EXPECT_EQ(bs->total_equity, 0.0);
    EXPECT_TRUE(tb->accounts.empty());
    EXPECT_TRUE(atb->accounts.empty());
    EXPECT_TRUE(fy->balances.empty());
}
