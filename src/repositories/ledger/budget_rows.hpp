// Budget queries and their row readers (all by position): the budget list, the
// items and alerts of one budget, the budget-versus-actual lines and the
// fiscal years that have budgets. Functions run on the caller's connection
// (lock held by the caller); failures come back through the database-error
// mapper. Nothing here rounds.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/ledger/budget.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// (id, name, fiscal_year, start_date, end_date, budget_type, status,
// total_budgeted, total_spent, item_count, variance); positions 7, 8 and 10
// are read first. variance_percent = variance / total_budgeted x 100 when
// total_budgeted > 0, else 0.
DbResult<models::BudgetRow> read_budget_summary_row(const db::Stmt& st);
// The variance percent of the budget list: variance / total_budgeted x 100
// when total_budgeted > 0, else 0.
double budget_variance_percent(double variance, double total_budgeted);

// Position 17 as an optional flag (NULL absent, integer true when non-zero).
DbResult<std::optional<bool>> read_is_income_flag(const db::Stmt& st);
// The 18 columns of a budget item with its account, class and location names.
DbResult<models::BudgetItem> read_budget_item_row(const db::Stmt& st);
// The 10 columns of an alert; is_enabled is true only for exactly 1.
DbResult<models::BudgetAlert> read_budget_alert_row(const db::Stmt& st);

// (account_id, account_number, name, category, budgeted_amount,
// actual_amount); positions 3-5 are read first. is_income is a category of
// exactly "revenue"; the variance is on the favourable side (actual - budgeted
// for income, budgeted - actual otherwise); variance_percent = variance /
// budgeted x 100 when budgeted > 0, else 0; over budget below -0.005.
DbResult<models::BudgetVsActualItem> read_budget_vs_actual_row(const db::Stmt& st);

// Position 0 as a 32-bit integer.
DbResult<std::int32_t> read_budget_fiscal_year_row(const db::Stmt& st);

// Budgets passing the filter (fiscal year, type, status, name containing the
// search text, "%" and "_" taken literally), newest fiscal year and start date first.
Result<std::vector<models::BudgetRow>> list_budgets(db::Connection& conn, const models::BudgetFilter& filter);
// The items of one budget, by account number.
Result<std::vector<models::BudgetItem>> list_budget_items(db::Connection& conn, std::int64_t budget_id);
// The alerts of one budget, by created_at.
Result<std::vector<models::BudgetAlert>> list_budget_alerts(db::Connection& conn, std::int64_t budget_id);
// One line per item of one budget, by account number; an item found in
// `actual_by_item` (by item id) has that actual amount instead of the stored
// one, its variance and flags derived from it.
Result<std::vector<models::BudgetVsActualItem>> budget_vs_actual_lines(
    db::Connection& conn, std::int64_t budget_id, const std::map<std::int64_t, double>& actual_by_item = {});
// The fiscal years that have budgets, newest first.
Result<std::vector<std::int32_t>> list_budget_fiscal_years(db::Connection& conn);

}  // namespace qv::repo
