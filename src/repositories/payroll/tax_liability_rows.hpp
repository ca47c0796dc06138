// The sums behind the tax liability summary and the annual employer return:
// processed payroll of a period of pay dates. Each function takes the
// connection lock for its statement and joins a caller's transaction.
#pragma once

#include <cstdint>
#include <string_view>

#include "app_error.hpp"
#include "models/payroll/tax_liability.hpp"

namespace qv::db {
class Database;
}

namespace qv::repo {

// The raw sums of paychecks of processed runs paid between the two days
// (inclusive, compared as text) into `period`: wages, both shares of the
// taxes, tips, retirement deferrals, section 125 (health premiums only when
// the employee's `health_insurance_pretax` is 1 or another true value; NULL
// is not pre-tax) plus HSA, the taxable wages and the count of runs. The
// label, dates and derived totals are left as they are.
Status read_payroll_period_sums(db::Database& db, std::string_view first_day, std::string_view last_day,
                                models::TaxLiabilityPeriod& period);

// Distinct employees with paychecks on processed runs paid between the days.
Result<std::int64_t> count_paid_employees(db::Database& db, std::string_view first_day, std::string_view last_day);

}  // namespace qv::repo
