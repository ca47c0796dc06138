// Budgets: the budget, its items and alerts, the list row, the
// budget-versus-actual report and the list filter. Amounts are dollars.
// `budget_type`, `status` and `alert_type` are plain texts, read and written
// back unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// One row of budgets. Every non-optional field is required.
struct Budget {
    std::optional<std::int64_t> id;
    std::string name;
    std::int32_t fiscal_year = 0;
    std::string start_date;
    std::string end_date;
    std::string budget_type;            // stored "annual", "quarterly", "monthly", "project"
    std::string status;                 // stored "draft", "active", "closed"
    // The stored totals: the sums of the spending (non-revenue) lines'
    // budgeted and actual amounts, or of the income lines' when the budget
    // has no spending line. The same meaning on every reply that has them.
    double total_budgeted = 0.0;
    double total_spent = 0.0;
    // The budget's figures by kind, as the books give them (written, never
    // read: a record sent in cannot set them).
    double income_budgeted = 0.0;
    double income_earned = 0.0;
    double spending_budgeted = 0.0;
    double spending_spent = 0.0;
    double net_budgeted = 0.0;   // income_budgeted - spending_budgeted
    double net_actual = 0.0;     // income_earned - spending_spent
    std::optional<std::string> notes;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
};
QV_JSON_RECORD_DECLARE(Budget);

// A part of a budget line's spending that another line counts: that line's
// id, the days of the overlap ("YYYY-MM-DD", both included) and the class and
// location it is narrowed to (none: every one the line counts). Written only.
struct BudgetLinePart {
    std::int64_t line_id = 0;
    std::string period_start;
    std::string period_end;
    std::optional<std::int64_t> class_id;
    std::optional<std::int64_t> location_id;
};
QV_JSON_RECORD_DECLARE(BudgetLinePart);

// The budgeted amount of one account (optionally one class and location) for
// one period, with the names of the rows it refers to (18 fields).
struct BudgetItem {
    std::optional<std::int64_t> id;     // always present when read
    std::int64_t budget_id = 0;
    std::int64_t account_id = 0;
    std::optional<std::int64_t> class_id;
    std::optional<std::int64_t> location_id;
    std::string period_start;
    std::string period_end;
    double budgeted_amount = 0.0;
    double actual_amount = 0.0;
    double variance = 0.0;
    std::optional<std::string> notes;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    std::optional<std::string> account_number;
    std::optional<std::string> account_name;
    std::optional<std::string> class_name;
    std::optional<std::string> location_name;
    // Whether the account's type is "revenue"; absent when the type is unknown
    // (read from the database), and when an incoming record leaves it out.
    std::optional<bool> is_income;
    // The line whose figure already counts this line's spending (its own
    // actual is then 0), when another line of the budget wholly holds it;
    // written only.
    std::optional<std::int64_t> shares_spending_of;
    // The parts of this line's spending that earlier lines of the budget
    // count, when they overlap it in part (its actual leaves them out);
    // written only.
    std::vector<BudgetLinePart> counted_elsewhere{};
};
QV_JSON_RECORD_DECLARE(BudgetItem);

// An alert on a budget or on one of its items (10 fields, none defaulted).
struct BudgetAlert {
    std::optional<std::int64_t> id;     // always present when read
    std::int64_t budget_id = 0;
    std::optional<std::int64_t> budget_item_id;  // absent: the whole budget
    std::string alert_type;             // stored "threshold", "overspend", "underspend"
    double threshold_percent = 0.0;
    bool is_enabled = false;
    std::optional<std::string> last_triggered_at;
    std::optional<std::string> created_at;
    std::optional<std::string> budget_name;
    std::optional<std::string> account_name;
};
QV_JSON_RECORD_DECLARE(BudgetAlert);

// One line of the budget list with figures over its items (written only).
struct BudgetRow {
    std::int64_t id = 0;
    std::string name;
    std::int32_t fiscal_year = 0;
    std::string start_date;
    std::string end_date;
    std::string budget_type;
    std::string status;
    // total_budgeted and total_spent hold what the budget's own reply holds
    // under those names (the spending lines' sums, or the income lines' when
    // it has no spending line); the figures by kind are the budget's too.
    double total_budgeted = 0.0;
    double total_spent = 0.0;
    double income_budgeted = 0.0;
    double income_earned = 0.0;
    double spending_budgeted = 0.0;
    double spending_spent = 0.0;
    double net_budgeted = 0.0;   // income_budgeted - spending_budgeted
    double net_actual = 0.0;     // income_earned - spending_spent
    // The Budget vs Actual report's total variance: the sum of the lines'
    // variances, each positive on the side good for the business, and its
    // percent of the report's total budgeted (net when the budget has both
    // kinds). Read from the tables until the service's figures replace them.
    double variance = 0.0;
    double variance_percent = 0.0;
    std::int32_t item_count = 0;
};
QV_JSON_RECORD_DECLARE(BudgetRow);
using BudgetListEntry = BudgetRow;

// One budgeted account of the budget-versus-actual report (written only). A
// positive variance is always the favourable side.
struct BudgetVsActualItem {
    std::int64_t account_id = 0;
    std::string account_number;
    std::string account_name;
    std::string account_category;
    double budgeted_amount = 0.0;
    double actual_amount = 0.0;
    double variance = 0.0;
    double variance_percent = 0.0;
    bool is_over_budget = false;        // variance below -0.005
    bool is_income = false;             // category is exactly "revenue"
};
QV_JSON_RECORD_DECLARE(BudgetVsActualItem);
using BudgetVsActualLine = BudgetVsActualItem;

// The reply of get_budget_vs_actual (written only).
struct BudgetVsActual {
    std::int64_t budget_id = 0;
    std::string budget_name;
    std::int32_t fiscal_year = 0;
    std::string start_date;
    std::string end_date;
    std::vector<BudgetVsActualItem> items;
    double total_budgeted = 0.0;
    double total_actual = 0.0;
    double total_variance = 0.0;
    double total_variance_percent = 0.0;
    double income_budgeted = 0.0;
    double income_actual = 0.0;
    double spending_budgeted = 0.0;
    double spending_actual = 0.0;
};
QV_JSON_RECORD_DECLARE(BudgetVsActual);
using BudgetVsActualReport = BudgetVsActual;

// The reply of get_budget_with_items (written only).
struct BudgetWithItems {
    Budget budget;
    std::vector<BudgetItem> items;
    std::vector<BudgetAlert> alerts;
};
QV_JSON_RECORD_DECLARE(BudgetWithItems);

// The budget list filter; every field optional (the array form still needs all four).
struct BudgetFilter {
    std::optional<std::int32_t> fiscal_year;
    std::optional<std::string> budget_type;
    std::optional<std::string> status;
    std::optional<std::string> search;  // matched anywhere in the name
};
QV_JSON_RECORD_DECLARE(BudgetFilter);

// One reached alert of get_triggered_alerts (written only), with the figures
// it watches: its item's, or the whole budget's when it has no item.
struct TriggeredBudgetAlert {
    std::int64_t alert_id = 0;
    std::int64_t budget_id = 0;
    std::string budget_name;
    std::optional<std::int64_t> budget_item_id;  // absent: a whole-budget alert
    std::optional<std::string> account_name;     // the item's account
    std::string alert_type;
    double threshold_percent = 0.0;
    double budgeted_amount = 0.0;
    double actual_amount = 0.0;
    double current_percent = 0.0;                // actual x 100 / budgeted
};
QV_JSON_RECORD_DECLARE(TriggeredBudgetAlert);
using TriggeredAlert = TriggeredBudgetAlert;

// Remote get_budget_items, get_budget_vs_actual, refresh_budget_actuals and
// get_budget_alerts: the budget they deal with (required).
struct BudgetIdArgs {
    std::int64_t budget_id = 0;
};
QV_JSON_RECORD_DECLARE(BudgetIdArgs);

}  // namespace qv::models
