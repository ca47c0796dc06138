// The budget store: budgets and their items. Every item write computes the
// item's variance and refreshes its budget's totals in the same transaction
// (joining the caller's when one is open), so a failed refresh leaves no item
// change behind. Audit rows are the callers' (the budget commands write them
// inside that transaction).
//
// Variance of an item: actual - budgeted for a revenue line (its account's
// type has the category "revenue"), budgeted - actual for every other line,
// so a positive variance is favourable. Amounts are used as given.
// Totals: the sums of budgeted and actual amounts over the spending lines
// when the budget has any, else over all (revenue) lines; 0 without items.
#pragma once

#include <cstdint>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db
namespace qv::models {
struct Budget;
struct BudgetFilter;
struct BudgetItem;
struct BudgetRow;
struct BudgetWithItems;
}  // namespace qv::models

namespace qv::ledger {

struct CurrentBudgetFigures;

// The favourable-side variance of one line.
double budget_line_variance(bool is_revenue, double budgeted, double actual);

// The readers below (load_budget, list_budgets, load_budget_with_items,
// list_budget_items) first bring the budgets they read current with the
// books (bring_budget_actuals_current) and answer the figures it gives, so
// every figure they give is the ledger's and every total the sum of its
// items, also on books that may not be written; a failure to do so is their
// failure.

// One budget; NotFound "Budget {id} not found".
Result<models::Budget> load_budget(db::Database& db, std::int64_t id);
// The same, also giving the current figures of the budget and its items.
Result<models::Budget> load_budget(db::Database& db, std::int64_t id, CurrentBudgetFigures& figures);
// Inserts the budget with both totals 0 (it has no items yet; sent totals
// are ignored); gives the new id.
Result<std::int64_t> insert_budget(db::Database& db, const models::Budget& budget);
// Writes every column of budget `budget.id` but the totals, which are
// refreshed from its items in the same transaction (sent totals are
// ignored). Validation "Budget ID required"; NotFound "Budget {id} not
// found" for an id no budget has.
Status update_budget_row(db::Database& db, const models::Budget& budget);
// Deletes a budget with its items and alerts; NotFound "Budget {id} not found".
Status delete_budget_row(db::Database& db, std::int64_t id);

Result<std::vector<models::BudgetRow>> list_budgets(db::Database& db, const models::BudgetFilter& filter);
Result<std::vector<std::int32_t>> list_budget_fiscal_years(db::Database& db);
// The budget, its items by account number and its alerts by creation.
Result<models::BudgetWithItems> load_budget_with_items(db::Database& db, std::int64_t id);
Result<std::vector<models::BudgetItem>> list_budget_items(db::Database& db, std::int64_t budget_id);

// Inserts the item, its budgeted amount rounded to cents, its actual amount
// the books' activity over its period and its computed variance (a sent
// actual or variance is ignored) and refreshes the budget's totals; gives the
// new id. A budget no row has is
// NotFound "Budget {id} not found"; an account, class or location no row has
// is Validation "Account {id} does not exist" (also for an update). A line
// that would count spending another line of the budget counts (the same
// account, overlapping periods, overlapping class and location filters) is
// refused in words naming that line (also for an update).
Result<std::int64_t> insert_budget_item(db::Database& db, const models::BudgetItem& item);
// Rewrites item `item.id` (never its budget), stored as by insert_budget_item,
// and refreshes the totals of the budget it belongs to. Validation "Budget item
// ID required"; NotFound "Budget item {id} not found".
Status update_budget_item_row(db::Database& db, const models::BudgetItem& item);
// Deletes an item (its alerts go with it) and refreshes its budget's totals;
// NotFound "Budget item {id} not found".
Status delete_budget_item_row(db::Database& db, std::int64_t id);

// True when the account's type has the category "revenue"; false when the
// account or its type is missing or the read fails.
bool is_revenue_account(db::Database& db, std::int64_t account_id);
// Recomputes the stored totals of one budget from its stored items
// (budget_totals).
Status refresh_budget_totals(db::Database& db, std::int64_t budget_id);
// The same on a connection whose lock the caller holds.
Status refresh_budget_totals(db::Connection& conn, std::int64_t budget_id);

}  // namespace qv::ledger
