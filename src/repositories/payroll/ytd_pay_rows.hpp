// The year-to-date pay figures of a pay stub: 27 column sums of an
// employee's paychecks on processed runs of one calendar year up to a pay
// date, and the employee-paid local taxes of one paycheck and of that same
// set. Each call takes the connection lock for its statement.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"

namespace qv::db {
class Database;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// The summed columns, by position.
enum YtdPayColumn : std::size_t {
    kYtdRegularPay, kYtdOvertimePay, kYtdDoubleTimePay, kYtdVacationPay, kYtdSickPay, kYtdBonusPay,
    kYtdCommissionPay, kYtdTips, kYtdCashTips, kYtdGrossPay, kYtdFederalTax, kYtdStateTax, kYtdSocialSecurity,
    kYtdMedicare, kYtdOtherDeductions, kYtdRetirementEmployee, kYtdHealthInsurance, kYtdDentalInsurance,
    kYtdVisionInsurance, kYtdHsaContribution, kYtdTotalDeductions, kYtdReimbursements, kYtdAdvanceAmount,
    kYtdAdvanceRepayment, kYtdGarnishmentAmount, kYtdNetPay, kYtdShareholderHealth, kYtdColumnCount
};

// The one row of the sums, each position read as a real (an integer sum
// converted); the first position that fails fails the read.
DbResult<std::vector<double>> read_year_to_date_pay_figures(const db::Stmt& st);

// The sums over the employee's paychecks of processed runs whose pay date
// begins with `year` and is not after `through_pay_date` (texts compared).
Result<std::vector<double>> year_to_date_pay_figures(db::Database& db, std::int64_t employee_id,
                                                     std::string_view year, std::string_view through_pay_date);

// One employee-paid local tax of a stub: this paycheck's amount and the sum
// over the same year-to-date set.
struct StubLocalTax {
    std::int64_t local_tax_id = 0;
    std::string name;
    double current = 0.0;
    double ytd = 0.0;
};

// The employee-paid local taxes on the paycheck `payroll_item_id` (none: -1)
// or on the employee's year-to-date set, one per tax, in the definitions'
// display order, then name.
Result<std::vector<StubLocalTax>> stub_local_taxes(db::Database& db, std::int64_t employee_id,
                                                   std::int64_t payroll_item_id, std::string_view year,
                                                   std::string_view through_pay_date);

}  // namespace qv::repo
