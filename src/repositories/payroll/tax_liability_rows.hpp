// The sums behind the tax liability summary and the annual employer return:
// processed payroll of a period of pay dates. Each function takes the
// connection lock for its statement and joins a caller's transaction.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
// label, dates and derived totals are left as they are. `employee_county_tax`
// is the employee-withheld local tax of those paychecks under the definition
// named `state_collected_tax` (exact name).
Status read_payroll_period_sums(db::Database& db, std::string_view first_day, std::string_view last_day,
                                std::string_view state_collected_tax, models::TaxLiabilityPeriod& period);

// One state's raw sums of the same paychecks, by the paycheck's state
// (repositories/payroll/paycheck_state_sql.hpp): state tax withheld, the
// employee-withheld local tax under `state_collected_tax` and employer SUTA.
struct StatePeriodSums {
    std::string state_code;  // "" when no state is known
    double state_tax = 0.0;
    double county_tax = 0.0;
    double suta = 0.0;
};
// By state code; states whose paychecks carry none of the three are listed too.
Result<std::vector<StatePeriodSums>> read_state_period_sums(db::Database& db, std::string_view first_day,
                                                           std::string_view last_day,
                                                           std::string_view state_collected_tax);

// Distinct employees with paychecks on processed runs paid between the days.
Result<std::int64_t> count_paid_employees(db::Database& db, std::string_view first_day, std::string_view last_day);

// Distinct employees paid wages (gross pay above 0) for a pay period that
// holds `day` ("%Y-%m-%d"; the run's period start and end inclusive, compared
// as text): processed runs that are not voiding runs, less the paychecks a
// processed voiding run took back.
Result<std::int64_t> count_employees_paid_for_day(db::Database& db, std::string_view day);

// The Medicare wages of paychecks paid between the two days that lie above
// `threshold` in each employee's year to date: the employee's opening
// balances of the year (`prior_payroll.medicare_taxable_wages` of the pay
// days' calendar year) come first, then the processed paychecks of that year
// in pay-date order (run id, then paycheck id, breaking ties). Unrounded
// dollars; 0 when no paycheck crosses the threshold. Both days must lie in one
// calendar year.
Result<double> sum_medicare_wages_above(db::Database& db, std::string_view first_day, std::string_view last_day,
                                        double threshold);

}  // namespace qv::repo
