// Field checks of budgets, budget items and alerts, shared by the front
// end's budget commands and the LAN host's budget handlers. Each refusal is a
// Validation error naming the field; the first failing field wins.
#pragma once

#include <cstdint>
#include <string_view>

#include "app_error.hpp"

namespace qv::models {
struct Budget;
struct BudgetItem;
struct BudgetAlert;
}  // namespace qv::models

namespace qv::ledger {

// A budget or item date: "{label} cannot be empty" when blank, "{label} must
// be in YYYY-MM-DD format" unless four digits, "-", two digits, "-", two
// digits, "{label} must be a valid date in YYYY-MM-DD format" for a year
// outside 1900-2100 or a day the calendar does not have.
Status validate_budget_date(std::string_view text, std::string_view label);

// The years a budget may plan for, both included (the years of its dates).
inline constexpr std::int32_t kFirstFiscalYear = 1900;
inline constexpr std::int32_t kLastFiscalYear = 2100;

// In order: "Budget name cannot be empty" (blank after trimming), "Fiscal
// year must be between 1900 and 2100", the start and end dates ("Start
// date", "End date"), "The budget ends before it starts", the budget type
// and status as one of their texts ("Budget type must be one of: annual,
// quarterly, monthly, project", "Status must be one of: draft, active,
// closed"), "Total budgeted cannot be negative".
Status validate_budget_fields(const models::Budget& budget);

// The period dates ("Period start", "Period end"), "The item's period ends
// before it starts", "Budgeted amount cannot be negative", the budgeted and
// the actual amount within the amount limit.
Status validate_budget_item_fields(const models::BudgetItem& item);

// "Threshold percent must be between 0 and 100" for a value outside 0..100
// (both accepted) or not a number.
Status validate_alert_threshold(double threshold_percent);

// The alert type as one of its texts ("Alert type must be one of:
// threshold, overspend, underspend"), then validate_alert_threshold.
Status validate_alert_fields(const models::BudgetAlert& alert);

}  // namespace qv::ledger
