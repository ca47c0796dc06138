#include "models/ledger/budget.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(Budget,
               field("id", &Self::id),
               field("name", &Self::name),
               field("fiscal_year", &Self::fiscal_year),
               field("start_date", &Self::start_date),
               field("end_date", &Self::end_date),
               field("budget_type", &Self::budget_type),
               field("status", &Self::status),
               field("total_budgeted", &Self::total_budgeted, money),
               field("total_spent", &Self::total_spent, money),
               field("income_budgeted", &Self::income_budgeted, money | not_read),
               field("income_earned", &Self::income_earned, money | not_read),
               field("spending_budgeted", &Self::spending_budgeted, money | not_read),
               field("spending_spent", &Self::spending_spent, money | not_read),
               field("net_budgeted", &Self::net_budgeted, money | not_read),
               field("net_actual", &Self::net_actual, money | not_read),
               field("notes", &Self::notes),
               field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at));

QV_JSON_RECORD(BudgetLinePart,
               field("line_id", &Self::line_id),
               field("period_start", &Self::period_start),
               field("period_end", &Self::period_end),
               field("class_id", &Self::class_id),
               field("location_id", &Self::location_id));

QV_JSON_RECORD(BudgetItem,
               field("id", &Self::id),
               field("budget_id", &Self::budget_id),
               field("account_id", &Self::account_id),
               field("class_id", &Self::class_id),
               field("location_id", &Self::location_id),
               field("period_start", &Self::period_start),
               field("period_end", &Self::period_end),
               field("budgeted_amount", &Self::budgeted_amount, money),
               field("actual_amount", &Self::actual_amount, money),
               field("variance", &Self::variance, money),
               field("notes", &Self::notes),
               field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at),
               field("account_number", &Self::account_number),
               field("account_name", &Self::account_name),
               field("class_name", &Self::class_name),
               field("location_name", &Self::location_name),
               field("is_income", &Self::is_income, defaulted),
               field("shares_spending_of", &Self::shares_spending_of, not_read),
               field("counted_elsewhere", &Self::counted_elsewhere, not_read));


QV_JSON_RECORD(BudgetAlert,
               field("id", &Self::id),
               field("budget_id", &Self::budget_id),
               field("budget_item_id", &Self::budget_item_id),
               field("alert_type", &Self::alert_type),
               field("threshold_percent", &Self::threshold_percent),
               field("is_enabled", &Self::is_enabled),
               field("last_triggered_at", &Self::last_triggered_at),
               field("created_at", &Self::created_at),
               field("budget_name", &Self::budget_name),
               field("account_name", &Self::account_name));

QV_JSON_RECORD(BudgetRow,
               field("id", &Self::id),
               field("name", &Self::name),
               field("fiscal_year", &Self::fiscal_year),
               field("start_date", &Self::start_date),
               field("end_date", &Self::end_date),
               field("budget_type", &Self::budget_type),
               field("status", &Self::status),
               field("total_budgeted", &Self::total_budgeted, money),
               field("total_spent", &Self::total_spent, money),
               field("income_budgeted", &Self::income_budgeted, money),
               field("income_earned", &Self::income_earned, money),
               field("spending_budgeted", &Self::spending_budgeted, money),
               field("spending_spent", &Self::spending_spent, money),
               field("net_budgeted", &Self::net_budgeted, money),
               field("net_actual", &Self::net_actual, money),
               field("variance", &Self::variance, money),
               field("variance_percent", &Self::variance_percent),
               field("item_count", &Self::item_count));

QV_JSON_RECORD(BudgetVsActualItem,
               field("account_id", &Self::account_id),
               field("account_number", &Self::account_number),
               field("account_name", &Self::account_name),
               field("account_category", &Self::account_category),
               field("budgeted_amount", &Self::budgeted_amount, money),
               field("actual_amount", &Self::actual_amount, money),
               field("variance", &Self::variance, money),
               field("variance_percent", &Self::variance_percent),
               field("is_over_budget", &Self::is_over_budget),
               field("is_income", &Self::is_income));

QV_JSON_RECORD(BudgetVsActual,
               field("budget_id", &Self::budget_id),
               field("budget_name", &Self::budget_name),
               field("fiscal_year", &Self::fiscal_year),
               field("start_date", &Self::start_date),
               field("end_date", &Self::end_date),
               field("items", &Self::items),
               field("total_budgeted", &Self::total_budgeted, money),
               field("total_actual", &Self::total_actual, money),
               field("total_variance", &Self::total_variance, money),
               field("total_variance_percent", &Self::total_variance_percent),
               field("income_budgeted", &Self::income_budgeted, money),
               field("income_actual", &Self::income_actual, money),
               field("spending_budgeted", &Self::spending_budgeted, money),
               field("spending_actual", &Self::spending_actual, money));

QV_JSON_RECORD(BudgetWithItems,
               field("budget", &Self::budget),
               field("items", &Self::items),
               field("alerts", &Self::alerts));

QV_JSON_RECORD(BudgetFilter,
               field("fiscal_year", &Self::fiscal_year),
               field("budget_type", &Self::budget_type),
               field("status", &Self::status),
               field("search", &Self::search));

QV_JSON_RECORD(BudgetIdArgs, field("budget_id", &Self::budget_id));

QV_JSON_RECORD(TriggeredBudgetAlert,
               field("alert_id", &Self::alert_id),
               field("budget_id", &Self::budget_id),
               field("budget_name", &Self::budget_name),
               field("budget_item_id", &Self::budget_item_id),
               field("account_name", &Self::account_name),
               field("alert_type", &Self::alert_type),
               field("threshold_percent", &Self::threshold_percent),
               field("budgeted_amount", &Self::budgeted_amount, money),
               field("actual_amount", &Self::actual_amount, money),
               field("current_percent", &Self::current_percent));

}  // namespace qv::models
