// Garnishments, pay advances and net pay of one computed paycheck. Child
// support comes first; other orders share what the consumer-credit limits
// leave of the disposable earnings.
#pragma once

#include <cstdint>
#include <vector>

#include "app_error.hpp"
#include "models/payroll/employee.hpp"
#include "models/payroll/paycheck.hpp"
#include "models/payroll/payroll_records.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll_tax {

// Thirty times the federal minimum wage (7.25) per pay period, in cents:
// weekly 21750, biweekly 43500, semimonthly 47125, monthly 94250.
std::int64_t protected_earnings_cents(models::PayFrequency frequency);

// Settles the paycheck from the employee's orders (active ones only, by
// priority, ties in list order): sets garnishment_amount, advance_amount,
// advance_repayment and net_pay (never below 0). Each order's amount is
// truncated down to cents; the total is not added to total_deductions.
// `local_taxes` are the paycheck's employee-withheld local taxes, already in
// total_deductions. Pure.
void settle_garnishments(const std::vector<models::Garnishment>& orders, models::PayFrequency frequency,
                         models::PayrollItem& item, double local_taxes, double advance_amount,
                         double requested_repayment);

// Reads the employee's orders, then settle_garnishments. A failed read is
// returned and the paycheck is left as it was: a court order is never
// skipped silently.
Status compute_garnishments(db::Database& db, const models::Employee& e, models::PayrollItem& item,
                            double local_taxes, double advance_amount, double requested_repayment);

}  // namespace qv::payroll_tax
