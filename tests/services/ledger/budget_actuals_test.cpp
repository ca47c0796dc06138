// Budget actuals from the posted journal lines and the budget-versus-actual
// report. Budgets compare against what is posted: an unposted entry, which
// the statements do count, never reaches an actual amount.
#include <gtest/gtest.h>

#include "models/ledger/budget.hpp"
#include "services/ledger/budget_actuals.hpp"
#include "support/budget_books.hpp"

namespace qv::ledger {
namespace {

TEST(BudgetActuals, PostedLinesOfThePeriodSignedByNormalBalance) {
    test::BudgetBooks books;
    const auto rent = books.expense();
    const auto sales = books.revenue();
    books.post("2026-01-01", rent, 700, 0);
    books.post("2026-06-30", rent, 0, 100);
    books.post("2026-03-01", rent, 5000, 0, /*posted=*/false);
    books.post("2025-12-31", rent, 1000, 0);
    books.post("2026-07-01", rent, 1000, 0);
    books.post("2026-02-01", sales, 0, 900);
    books.post("2026-02-02", sales, 50, 0);
    EXPECT_DOUBLE_EQ(account_activity(books.db(), rent, std::nullopt, std::nullopt, "2026-01-01", "2026-06-30"), 600);
    EXPECT_DOUBLE_EQ(account_activity(books.db(), sales, std::nullopt, std::nullopt, "2026-01-01", "2026-06-30"), 850);
    EXPECT_DOUBLE_EQ(account_activity(books.db(), 9999, std::nullopt, std::nullopt, "2026-01-01", "2026-06-30"), 0);
}

TEST(BudgetActuals, RecomputeStoresActualsByClassAndRefreshesTotals) {
    test::BudgetBooks books;
    books.exec("INSERT INTO classes (id, name) VALUES (7, 'East'), (8, 'West')");
    const auto rent = books.expense();
    books.post("2026-02-01", rent, 300, 0, true, "7");
    books.post("2026-02-01", rent, 200, 0, true, "8");
    books.post("2026-02-01", rent, 100, 0);
    const auto b = books.budget("Plan");
    const auto east = books.item(b, rent, 1000, 0, 7);
    const auto all = books.item(b, rent, 1000, 0);
    ASSERT_TRUE(recompute_budget_actuals(books.db(), b));
    const auto actual = [&](std::int64_t id) {
        return books.real("SELECT actual_amount FROM budget_items WHERE id = " + std::to_string(id));
    };
    EXPECT_DOUBLE_EQ(actual(east), 300);
    EXPECT_DOUBLE_EQ(actual(all), 600);
    EXPECT_DOUBLE_EQ(books.real("SELECT variance FROM budget_items WHERE id = " + std::to_string(east)), 700);
    EXPECT_DOUBLE_EQ(books.real("SELECT total_spent FROM budgets"), 900);
    EXPECT_TRUE(recompute_budget_actuals(books.db(), 42));
}

TEST(BudgetActuals, AFailedItemUpdateChangesNoItem) {
    test::BudgetBooks books;
    const auto b = books.budget("Plan");
    const auto first = books.item(b, books.expense(), 1000, 1);
    const auto second = books.item(b, books.account("6300"), 1000, 2);
    books.post("2026-02-01", books.expense(), 400, 0);
    books.post("2026-02-01", books.account("6300"), 400, 0);
    books.exec("CREATE TEMP TRIGGER budget_recompute_fail BEFORE UPDATE OF actual_amount ON budget_items "
               "WHEN NEW.id = " + std::to_string(second) + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(recompute_budget_actuals(books.db(), b));
    EXPECT_DOUBLE_EQ(books.real("SELECT actual_amount FROM budget_items WHERE id = " + std::to_string(first)), 1);
    EXPECT_DOUBLE_EQ(books.real("SELECT total_spent FROM budgets"), 3);
}

TEST(BudgetVsActualReport, TotalsNetIncomeAgainstSpending) {
    struct Line {
        const char* account;
        double budgeted;
        double actual;
    };
    struct Case {
        std::vector<Line> lines;
        double total_budgeted, total_actual, total_variance, percent;
    } cases[] = {
        {{{"4000", 5000, 4000}, {"6200", 3000, 2500}}, 2000, 1500, -500, -25},
        {{{"4000", 5000, 5200}, {"6200", 3000, 3300}}, 2000, 1900, -100, -5},
        {{{"6200", 300, 250}, {"6300", 200, 200}}, 500, 450, 50, 10},
        {{{"4000", 800, 850}, {"6200", 1000, 1000}}, -200, -150, 50, 25},
        {{}, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        test::BudgetBooks books;
        const auto b = books.budget("Plan");
        for (const auto& l : c.lines) books.item(b, books.account(l.account), l.budgeted, l.actual);
        auto r = budget_vs_actual(books.db(), b);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->items.size(), c.lines.size());
        EXPECT_DOUBLE_EQ(r->total_budgeted, c.total_budgeted);
        EXPECT_DOUBLE_EQ(r->total_actual, c.total_actual);
        EXPECT_DOUBLE_EQ(r->total_variance, c.total_variance);
        EXPECT_DOUBLE_EQ(r->total_variance_percent, c.percent) << c.total_budgeted;
    }
}

TEST(BudgetVsActualReport, OverBudgetBeyondHalfACentAndMissingBudget) {
    test::BudgetBooks books;
    const auto b = books.budget("Plan");
    books.item(b, books.account("6200"), 1000, 1000.004);
    books.item(b, books.account("6300"), 1000, 1000.01);
    books.item(b, books.account("6400"), 0, 10);
    auto r = budget_vs_actual(books.db(), b);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->items.size(), 3u);
    EXPECT_FALSE(r->items[0].is_over_budget);
    EXPECT_TRUE(r->items[1].is_over_budget);
    EXPECT_EQ(r->items[2].variance_percent, 0.0);
    EXPECT_EQ(format_app_error(budget_vs_actual(books.db(), 42).error()), "Not found: Budget 42 not found");
}

}  // namespace
}  // namespace qv::ledger
