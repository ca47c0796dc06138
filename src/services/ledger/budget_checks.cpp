/*
 * Validates budgets, items and alerts as chains of early returns: a check yields a Status that is
 * true on success, and the first false one is handed straight back to the caller. The record
 * checks build on the shared date, amount and percent checks, and touch no database.
 */
#include "services/ledger/budget_checks.hpp"

#include <string>

#include "models/ledger/budget.hpp"
#include "util/amount_limit.hpp"
#include "util/field_checks.hpp"

namespace qv::ledger {

namespace {

// The length is tested first, which keeps t[4] and t[7] in range. Only the shape is judged:
// "2024-13-45" passes here and is left to the calendar check.
bool budget_date_shaped(std::string_view t) {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (i != 4 && i != 7 && (t[i] < '0' || t[i] > '9')) return false;
    return true;
}

// Zero is accepted; -0.01 is refused.
Status budget_amount_not_negative(double value, std::string_view label) {
    if (value < 0.0) return fail(AppError::validation(std::string(label) + " cannot be negative"));
    return {};
}

}  // namespace

Status validate_budget_date(std::string_view text, std::string_view label) {
    // From coarse to fine, so that an empty field is reported as empty and "1/2/2024" as badly
    // formatted, before the calendar is consulted.
    if (auto blank = require_non_empty(text, label); !blank) return blank;
    if (!budget_date_shaped(text))
        return fail(AppError::validation(std::string(label) + " must be in YYYY-MM-DD format"));
    return parse_calendar_date_field(text, label);
}

Status validate_budget_fields(const models::Budget& b) {
    if (auto s = require_non_empty(b.name, "Budget name"); !s) return s;
    if (b.fiscal_year < kFirstFiscalYear || b.fiscal_year > kLastFiscalYear)
        return fail(AppError::validation("Fiscal year must be between 1900 and 2100"));
    if (auto s = validate_budget_date(b.start_date, "Start date"); !s) return s;
    if (auto s = validate_budget_date(b.end_date, "End date"); !s) return s;
    // Compared only once both dates are known to be real dates.
    if (auto s = require_dates_in_order(b.start_date, b.end_date, "The budget"); !s) return s;
    if (auto s = require_one_of(b.budget_type, {"annual", "quarterly", "monthly", "project"}, "Budget type"); !s)
        return s;
    if (auto s = require_one_of(b.status, {"draft", "active", "closed"}, "Status"); !s) return s;
    return budget_amount_not_negative(b.total_budgeted, "Total budgeted");
}

Status validate_budget_item_fields(const models::BudgetItem& i) {
    if (auto s = validate_budget_date(i.period_start, "Period start"); !s) return s;
    if (auto s = validate_budget_date(i.period_end, "Period end"); !s) return s;
    if (auto s = require_dates_in_order(i.period_start, i.period_end, "The item's period"); !s) return s;
    if (auto s = budget_amount_not_negative(i.budgeted_amount, "Budgeted amount"); !s) return s;
    if (auto s = check_amount_limit(i.budgeted_amount, "Budgeted amount"); !s) return s;
    // No sign check is made here on the actual amount, unlike the budgeted one.
    return check_amount_limit(i.actual_amount, "Actual amount");
}

Status validate_alert_threshold(double threshold_percent) {
    return require_percent_range(threshold_percent, "Threshold percent");
}

Status validate_alert_fields(const models::BudgetAlert& a) {
    if (auto s = require_one_of(a.alert_type, {"threshold", "overspend", "underspend"}, "Alert type"); !s) return s;
    return validate_alert_threshold(a.threshold_percent);
}

}  // namespace qv::ledger
