// Budget alerts: a percentage of a budget, or of one of its items, that
// counts as reached once the amount spent comes to it. Alerts compare the
// budget's figures (its totals, the item's amounts) as brought current with
// the books; nothing here writes when an alert is reached. Audit rows are the
// callers'.
#pragma once

#include <cstdint>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct BudgetAlert;
struct TriggeredBudgetAlert;
}  // namespace qv::models

namespace qv::ledger {

// Inserts budget_id, budget_item_id, alert_type, threshold_percent and
// is_enabled; gives the new id. NotFound "Budget {id} not found" for a budget
// no row has; Validation "Budget item {i} is not an item of budget {b}" for
// a watched item that is not the budget's (also for an update).
Result<std::int64_t> insert_budget_alert(db::Database& db, const models::BudgetAlert& alert);
// Rewrites the item, type, threshold and enabled flag of alert `alert.id`
// (never its budget). Validation "Alert ID required"; NotFound "Budget alert
// {id} not found".
Status update_budget_alert_row(db::Database& db, const models::BudgetAlert& alert);
// NotFound "Budget alert {id} not found" for an id no alert has.
Status delete_budget_alert_row(db::Database& db, std::int64_t id);
// The alerts of one budget, oldest first.
Result<std::vector<models::BudgetAlert>> list_budget_alerts(db::Database& db, std::int64_t budget_id);

// The reached alerts of active budgets under one hold of the connection lock,
// after bringing those budgets current (bring_budget_actuals_current):
// enabled whole-budget alerts of budgets with total_budgeted > 0 first (their
// figures the budget's totals), then enabled alerts on non-revenue items with
// budgeted_amount > 0, each group in the database's row order. Reached:
// current_percent (actual x 100 / budgeted) >= threshold_percent, whatever
// the alert's type. A failed read fails the whole list.
Result<std::vector<models::TriggeredBudgetAlert>> list_triggered_budget_alerts(db::Database& db);

}  // namespace qv::ledger
