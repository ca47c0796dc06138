// Reached budget alerts: whole-budget alerts on the stored totals, item
// alerts on the stored amounts, and what is never reported.
#include <gtest/gtest.h>

#include "models/ledger/budget.hpp"
#include "services/ledger/budget_alerts.hpp"
#include "support/budget_books.hpp"

namespace qv::ledger {
namespace {

// Passing no item makes a whole-budget alert. The value return rules out ASSERT here, so a failed
// insert is recorded by EXPECT and the caller goes on with 0 as the alert's ID.
std::int64_t add_alert(test::BudgetBooks& books, std::int64_t budget, std::optional<std::int64_t> item,
                       double threshold, const char* type = "threshold", bool enabled = true) {
    models::BudgetAlert a;
    a.budget_id = budget;
    a.budget_item_id = item;
    a.alert_type = type;
    a.threshold_percent = threshold;
    a.is_enabled = enabled;
    auto id = insert_budget_alert(books.db(), a);
    EXPECT_TRUE(id);
    return id ? *id : 0;
}

TEST(BudgetAlerts, WholeBudgetAlertReachedOnlyOnEnabledActiveBudgets) {
    // Each row runs with a threshold of 80 on a budget of 1000. Spending of 800 is exactly 80
    // percent and counts as reached, while 799.99 gives 79.999 and does not. The draft, closed and
    // disabled rows are at 90 percent, so only their state keeps them out.
    struct Case {
        const char* status;
        double spent;
        bool enabled;
        const char* type;
        bool reached;
    } cases[] = {
        {"active", 800, true, "threshold", true},   {"active", 799.99, true, "threshold", false},
        {"active", 800, true, "overspend", true},   {"draft", 900, true, "threshold", false},
        {"closed", 900, true, "threshold", false},  {"active", 900, false, "threshold", false},
        {"active", -50, true, "threshold", false},
    };
    for (const auto& c : cases) {
        test::BudgetBooks books;
        const auto b = books.budget("Plan", c.status);
        books.item(b, books.expense(), 1000, c.spent);  // totals 1000 / spent
        const auto alert = add_alert(books, b, std::nullopt, 80, c.type, c.enabled);
        auto got = list_triggered_budget_alerts(books.db());
        ASSERT_TRUE(got);
        // This has to stop the test, since front() on an empty list is undefined.
        ASSERT_EQ(got->size(), c.reached ? 1u : 0u) << c.status << " " << c.spent << " " << c.type;
        if (!c.reached) continue;
        EXPECT_EQ(got->front().alert_id, alert);
        EXPECT_EQ(got->front().budget_name, "Plan");
        EXPECT_FALSE(got->front().budget_item_id);
        // With 1000 budgeted, the percentage is the spending divided by 10: 800 gives 80.
        EXPECT_NEAR(got->front().current_percent, c.spent / 10, 1e-9);
    }
}

TEST(BudgetAlerts, ItemAlertsOnSpendingItemsWithABudgetAfterWholeBudgetOnes) {
    test::BudgetBooks books;
    const auto b = books.budget("Plan");
    const auto expense = books.item(b, books.expense(), 500, 650);
    // Revenue also stands at 130 percent, far above its alert's threshold of 10, so its absence
    // from the result comes from the kind of account.
    const auto revenue = books.item(b, books.revenue(), 500, 650);
    // Nothing is budgeted here, so there is no base for a percentage, and even a threshold of 0
    // must not report it.
    const auto unbudgeted = books.item(b, books.account("6300"), 0, 650);
    const auto item_alert = add_alert(books, b, expense, 100);
    add_alert(books, b, revenue, 10);
    add_alert(books, b, unbudgeted, 0);
    // Added last but expected first, which shows that whole-budget alerts lead whatever the order
    // of insertion.
    const auto whole = add_alert(books, b, std::nullopt, 100);  // totals 500 / 650

    auto got = list_triggered_budget_alerts(books.db());
    ASSERT_TRUE(got);
    ASSERT_EQ(got->size(), 2u);
    EXPECT_EQ((*got)[0].alert_id, whole);
    EXPECT_EQ((*got)[1].alert_id, item_alert);
    EXPECT_EQ((*got)[1].budget_item_id, expense);
    EXPECT_EQ((*got)[1].account_name, "Rent Expense");
    EXPECT_DOUBLE_EQ((*got)[1].current_percent, 130);
    // Listing reached alerts is a pure read: it must not stamp them as triggered.
    EXPECT_EQ(books.scalar_int("SELECT COUNT(*) FROM budget_alerts WHERE last_triggered_at IS NOT NULL"), 0);

    // Deleting the item takes its alert with it.
    ASSERT_TRUE(delete_budget_item_row(books.db(), expense));
    // Four alerts were added, and only the deleted item's one goes.
    EXPECT_EQ(list_budget_alerts(books.db(), b)->size(), 3u);
}

TEST(BudgetAlerts, UpdatesKeepTheBudgetAndMissingAlertsAreRefused) {
    test::BudgetBooks books;
    const auto b = books.budget("Plan");
    const auto other = books.budget("Other");
    models::BudgetAlert a;
    a.id = add_alert(books, b, std::nullopt, 80);
    // The update is given another budget's ID, yet the alert must still be listed under the first
    // budget afterwards.
    a.budget_id = other;
    a.alert_type = "underspend";
    a.threshold_percent = 50;
    a.is_enabled = false;
    ASSERT_TRUE(update_budget_alert_row(books.db(), a));
    auto listed = list_budget_alerts(books.db(), b);
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front().alert_type, "underspend");
    EXPECT_FALSE(listed->front().is_enabled);

    a.id = 42;
    EXPECT_EQ(format_app_error(update_budget_alert_row(books.db(), a).error()), "Not found: Budget alert 42 not found");
    EXPECT_EQ(format_app_error(delete_budget_alert_row(books.db(), 42).error()), "Not found: Budget alert 42 not found");
    // A record without an ID is refused as invalid input, a different error from an ID that
    // matches no row.
    a.id.reset();
    EXPECT_EQ(format_app_error(update_budget_alert_row(books.db(), a).error()), "Validation error: Alert ID required");
}

}  // namespace
}  // namespace qv::ledger
