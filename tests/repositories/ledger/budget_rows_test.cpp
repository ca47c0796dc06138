// Budget list, item, alert, budget-versus-actual and fiscal year rows, read
// from a real company file.
#include <gtest/gtest.h>

#include "app_error.hpp"
#include "repositories/ledger/budget_rows.hpp"
#include "support/company_file.hpp"

namespace qv::repo {
namespace {

// Budget 1 (2026) with an income item, an expense item and alerts; budget 2
// (2025) without items and with nothing budgeted.
void budgets(test::CompanyFile& file) {
    // Parents go in before the rows that refer to them. Type 91 spells its category 'Revenue' with
    // a capital, to show that the income test is case-sensitive. Budget 3 has a negative total and
    // one item overspent by exactly 0.01. The stored variances are chosen so that a sum of them
    // can be told from a figure worked out from the amounts.
    file.exec(R"sql(
        INSERT INTO account_types (id, name, category, normal_balance) VALUES (91, 'Odd revenue', 'Revenue', 'credit');
        INSERT INTO accounts (id, account_number, name, account_type_id) VALUES
            (801, '8801', 'Consulting', 12), (802, '8802', 'Supplies', 15), (803, '8803', 'Capital R', 91);
        INSERT INTO classes (id, name) VALUES (5, 'East');
        INSERT INTO locations (id, name) VALUES (6, 'Shop');
        INSERT INTO budgets (id, name, fiscal_year, start_date, end_date, budget_type, status, total_budgeted,
                             total_spent) VALUES
            (1, 'Plan 2026', 2026, '2026-01-01', '2026-12-31', 'annual', 'active', 200, 150),
            (2, 'Plan 2025', 2025, '2025-01-01', '2025-12-31', 'monthly', 'closed', 0, 0),
            (3, 'Forecast 2026', 2026, '2026-07-01', '2026-12-31', 'project', 'draft', -5, 0);
        INSERT INTO budget_items (id, budget_id, account_id, class_id, location_id, period_start, period_end,
                                  budgeted_amount, actual_amount, variance, notes) VALUES
            (1, 1, 801, 5, 6, '2026-01-01', '2026-12-31', 100, 90, -10, 'Income'),
            (2, 1, 802, NULL, NULL, '2026-01-01', '2026-12-31', 100, 100.004, -0.004, NULL),
            (3, 1, 803, NULL, NULL, '2026-01-01', '2026-12-31', 0, 50, 50, NULL),
            (4, 3, 802, NULL, NULL, '2026-07-01', '2026-12-31', 100, 100.01, -0.01, NULL);
        INSERT INTO budget_alerts (id, budget_id, budget_item_id, alert_type, threshold_percent, is_enabled) VALUES
            (1, 1, 2, 'threshold', 80, 1), (2, 1, NULL, 'overspend', 100, 2);
    )sql");
}

TEST(BudgetRows, SummariesWithCountsVarianceAndPercent) {
    test::CompanyFile file;
    budgets(file);
    auto all = list_budgets(file.conn(), {});
    ASSERT_TRUE(all.has_value()) << format_app_error(all.error());
    ASSERT_EQ(all->size(), 3u);
    // Newest fiscal year, then latest start date first.
    EXPECT_EQ((*all)[0].name, "Forecast 2026");
    EXPECT_EQ((*all)[1].name, "Plan 2026");
    EXPECT_EQ((*all)[2].name, "Plan 2025");
    const auto& plan = (*all)[1];
    EXPECT_EQ(plan.item_count, 3);
    // This is the sum of the items' stored variances: -10 - 0.004 + 50 = 39.996. The budget's own
    // totals would give 200 - 150 = 50 instead.
    EXPECT_NEAR(plan.variance, 39.996, 1e-9);
    // The divisor is the budget's total_budgeted, 200, which gives 19.998 percent.
    EXPECT_NEAR(plan.variance_percent, 39.996 / 200 * 100, 1e-9);
    EXPECT_EQ(plan.total_spent, 150.0);
    const auto& empty = (*all)[2];
    EXPECT_EQ(empty.item_count, 0);
    EXPECT_EQ(empty.variance, 0.0);  // the query's integer 0 reads as 0.0
    EXPECT_EQ(empty.variance_percent, 0.0);
    // Its item has a variance of -0.01, and dividing by -5 would give 0.2 percent. The percentage
    // is 0 unless the total budgeted is positive, which also avoids a division by zero for Plan
    // 2025.
    EXPECT_EQ((*all)[0].variance_percent, 0.0);  // a negative total budgeted

    models::BudgetFilter f;
    f.fiscal_year = 2026;
    // Both conditions must hold: the year drops Plan 2025 and the search drops Forecast 2026. The
    // lower-case text still matches "Plan 2026".
    f.search = "plan";
    auto some = list_budgets(file.conn(), f);
    ASSERT_EQ(some->size(), 1u);
    EXPECT_EQ(some->front().id, 1);
    // Clears the year and the search; with 2026 left in place, the monthly budget of 2025 could
    // not match.
    f = {};
    f.budget_type = "monthly";
    f.status = "closed";
    EXPECT_EQ(list_budgets(file.conn(), f)->size(), 1u);

    auto years = list_budget_fiscal_years(file.conn());
    ASSERT_TRUE(years.has_value());
    // Two budgets share 2026, but each year is listed once, newest first.
    EXPECT_EQ(*years, (std::vector<std::int32_t>{2026, 2025}));
}

TEST(BudgetRows, ItemsCarryTheirNamesAndAnOptionalIncomeFlag) {
    test::CompanyFile file;
    budgets(file);
    // The item goes in before its account 804 exists, and that account then names a type that does
    // not exist. Both inserts break a reference, so both use exec_unchecked. The result is an item
    // with an account but no type row.
    file.exec_unchecked("INSERT INTO budget_items (id, budget_id, account_id, period_start, period_end, "
                        "budgeted_amount) VALUES (9, 1, 804, '2026-01-01', '2026-12-31', 10)");
    file.exec_unchecked("INSERT INTO accounts (id, account_number, name, account_type_id) VALUES (804, '8804', 'Lost', 77)");
    auto items = list_budget_items(file.conn(), 1);
    ASSERT_TRUE(items.has_value()) << format_app_error(items.error());
    ASSERT_EQ(items->size(), 4u);
    const auto& income = (*items)[0];
    EXPECT_EQ(income.id, 1);
    EXPECT_EQ(income.account_number, "8801");
    EXPECT_EQ(income.account_name, "Consulting");
    EXPECT_EQ(income.class_name, "East");
    EXPECT_EQ(income.location_name, "Shop");
    EXPECT_EQ(income.notes, "Income");
    EXPECT_EQ(income.is_income, true);
    EXPECT_EQ((*items)[1].is_income, false);
    EXPECT_FALSE((*items)[1].class_id.has_value());
    EXPECT_FALSE((*items)[1].class_name.has_value());
    EXPECT_EQ((*items)[2].is_income, false);  // "Revenue" is not "revenue"
    EXPECT_FALSE((*items)[3].is_income.has_value());  // no type row: absent, not false

    // Items are read with their stored variance, so a NULL there fails the whole list, including
    // the items that are intact.
    file.exec("UPDATE budget_items SET variance = NULL WHERE id = 2");
    auto bad = list_budget_items(file.conn(), 1);
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(format_app_error(bad.error()), "Database error: Invalid column type Null at index: 9, name: variance");
}

// Tests the column reader alone, without the item query, because three outcomes must stay
// distinct: absent, a yes or no, and an error. Here any non-zero integer is true, as 3 shows,
// unlike is_enabled on an alert, where 2 reads as false.
TEST(BudgetRows, IncomeFlagColumnRules) {
    test::CompanyFile file;
    struct Case {
        const char* select;
        std::optional<bool> value;
        // A null message marks a case that must succeed; otherwise this is the exact error text
        // and `value` is not looked at.
        const char* message;
    };
    // The reader takes its flag from index 17, so seventeen filler columns, 0 to 16, go in front.
    // The last case adds no further column, which makes index 17 itself invalid.
    const char* lead = "SELECT 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16";
    const Case cases[] = {
        {", NULL AS is_income", std::nullopt, nullptr},
        {", 0 AS is_income", false, nullptr},
        {", 3 AS is_income", true, nullptr},
        {", 'yes' AS is_income", std::nullopt, "Invalid column type Text at index: 17, name: is_income"},
        {", 1.0 AS is_income", std::nullopt, "Invalid column type Real at index: 17, name: is_income"},
        {"", std::nullopt, "Invalid column index: 17"},
    };
    for (const Case& c : cases) {
        auto v = file.conn().query_row(std::string(lead) + c.select, read_is_income_flag);
        if (c.message) {
            ASSERT_FALSE(v.has_value()) << c.select;
            EXPECT_EQ(v.error().message, c.message);
        } else {
            ASSERT_TRUE(v.has_value()) << c.select;
            // `v` holds either an error or an optional flag, so a successful read of NULL compares
            // equal to std::nullopt here.
            EXPECT_EQ(*v, c.value);
        }
    }
}

TEST(BudgetRows, AlertsWithBudgetAndItemNames) {
    test::CompanyFile file;
    budgets(file);
    auto alerts = list_budget_alerts(file.conn(), 1);
    ASSERT_TRUE(alerts.has_value()) << format_app_error(alerts.error());
    ASSERT_EQ(alerts->size(), 2u);
    const auto& item_alert = (*alerts)[0];
    EXPECT_EQ(item_alert.budget_item_id, 2);
    EXPECT_EQ(item_alert.alert_type, "threshold");
    EXPECT_EQ(item_alert.threshold_percent, 80.0);
    EXPECT_TRUE(item_alert.is_enabled);
    EXPECT_EQ(item_alert.budget_name, "Plan 2026");
    // The name is found through the item: alert 1 points to item 2, whose account 802 is
    // "Supplies". An alert on the whole budget has no item, so its account name is absent too.
    EXPECT_EQ(item_alert.account_name, "Supplies");
    const auto& whole = (*alerts)[1];
    EXPECT_FALSE(whole.budget_item_id.has_value());
    EXPECT_FALSE(whole.account_name.has_value());
    EXPECT_FALSE(whole.is_enabled);  // 2 is not 1
    // A budget without alerts gives an empty list, not an error.
    EXPECT_TRUE(list_budget_alerts(file.conn(), 2)->empty());
}

// These lines work out the variance from the amounts instead of taking the stored column: item 3
// stores 50 but is expected at -50. The sign depends on the kind of account, so that a negative
// figure is always the unfavourable one.
TEST(BudgetRows, BudgetVersusActualLines) {
    test::CompanyFile file;
    budgets(file);
    auto lines = budget_vs_actual_lines(file.conn(), 1);
    ASSERT_TRUE(lines.has_value()) << format_app_error(lines.error());
    ASSERT_EQ(lines->size(), 3u);
    const auto& income = (*lines)[0];
    EXPECT_TRUE(income.is_income);
    EXPECT_EQ(income.account_category, "revenue");
    // Income counts as actual minus budgeted: 90 - 100 = -10, or -10 percent of the 100 budgeted.
    EXPECT_EQ(income.variance, -10.0);
    EXPECT_EQ(income.variance_percent, -10.0);
    // For income the flag means falling short of the plan, not spending too much.
    EXPECT_TRUE(income.is_over_budget);
    const auto& supplies = (*lines)[1];
    EXPECT_FALSE(supplies.is_income);
    EXPECT_NEAR(supplies.variance, -0.004, 1e-9);
    // Other accounts count as budgeted minus actual: 100 - 100.004 = -0.004. That is under a cent,
    // so it is tolerated and not flagged.
    EXPECT_FALSE(supplies.is_over_budget);
    const auto& capital = (*lines)[2];
    EXPECT_FALSE(capital.is_income);  // "Revenue": not an income account
    EXPECT_EQ(capital.variance, -50.0);
    // With 0 budgeted there is nothing to divide by, so the percentage is 0 although 50 was spent.
    EXPECT_EQ(capital.variance_percent, 0.0);  // nothing budgeted
    EXPECT_EQ(capital.account_name, "Capital R");

    auto over = budget_vs_actual_lines(file.conn(), 3);
    ASSERT_EQ(over->size(), 1u);
    // A full cent over is flagged, so the tolerance ends somewhere between 0.004 and 0.01.
    EXPECT_TRUE(over->front().is_over_budget);  // 100 budgeted, 100.01 spent
}

}  // namespace
}  // namespace qv::repo
