// The management reports: payroll summary, custom transaction report,
// project profitability and profit margins. Each reads under one hold of the
// connection lock, so its figures come from one state of the books; nothing
// is written and nothing is rounded. Dates are compared as text, not checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app_error.hpp"
#include "models/reports/management_reports.hpp"

namespace qv::db {
class Database;
}

namespace qv::reports {

// Processed pay runs paid in the period: one line per employee, the plain
// sums of the lines, and every paycheck with how it was paid.
Result<models::PayrollSummaryReport> compute_payroll_summary(db::Database& db, std::string_view start_date,
                                                             std::string_view end_date);

// Every journal line of the period (posted or not), optionally of one account
// and of one source (an entry without one is "manual"; an empty filter is no
// filter), labelled by `group_by`: exactly "month" → "YYYY-MM", exactly
// "account" → "{number} {name}", else empty.
Result<models::CustomTransactionReport> compute_custom_transaction_report(
    db::Database& db, std::string_view start_date, std::string_view end_date,
    std::optional<std::int64_t> account_id, const std::optional<std::string>& source_type,
    const std::optional<std::string>& group_by);

// NotFound "Project {id} not found" for an id that names no project.
Result<models::ProjectProfitability> compute_project_profitability(db::Database& db, std::int64_t project_id);

// Products and services sold on invoices neither draft nor void dated in the
// period. A product without a cost price costs 0.
Result<models::ProfitMarginReport> compute_profit_margins(db::Database& db, std::string_view start_date,
                                                          std::string_view end_date);

}  // namespace qv::reports
