// Field checks of budgets, budget items and alerts, shared by the front
// end's budget commands and the LAN host's budget handlers. Each refusal is a
// Validation error naming the field; the first failing field wins.
#pragma once

#include <string_view>

#include "app_error.hpp"

namespace qv::models {
struct Budget;
struct BudgetItem;
}  // namespace qv::models

namespace qv::ledger {

// A budget or item date: "{label} cannot be empty" when blank, "{label} must
// be in YYYY-MM-DD format" unless four digits, "-", two digits, "-", two
// digits, "{label} must be a valid date in YYYY-MM-DD format" for a year
// outside 1900-2100 or a day the calendar does not have.
Status validate_budget_date(std::string_view text, std::string_view label);

// "Budget name cannot be empty" (blank after trimming), the start and end
// dates ("Start date", "End date"), "Total budgeted cannot be negative".
Status validate_budget_fields(const models::Budget& budget);

// The period dates ("Period start", "Period end"), "Budgeted amount cannot
// be negative".
Status validate_budget_item_fields(const models::BudgetItem& item);

// "Threshold percent must be between 0 and 100" for a value outside 0..100
// (both accepted) or not a number.
Status validate_alert_threshold(double threshold_percent);

}  // namespace qv::ledger
