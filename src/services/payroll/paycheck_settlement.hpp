// The steps shared by creating and recomputing a paycheck once its figures
// are computed and its row exists: the local taxes stored and added to the
// deductions, then garnishments, advance and repayment settle net pay.
#pragma once

#include <string_view>

#include "app_error.hpp"
#include "models/payroll/employee.hpp"
#include "models/payroll/paycheck.hpp"
#include "services/payroll_tax/local_tax_withholding.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll {

// `item.id` names the stored row. Amounts asked for are taken to whole cents
// first, so every figure the item ends with is whole cents. The local tax
// totals stored.
Result<payroll_tax::LocalTaxTotals> settle_paycheck(db::Database& db, const models::Employee& e,
                                                    models::PayrollItem& item, double ytd_gross,
                                                    std::string_view pay_date, double advance_amount,
                                                    double advance_repayment);

// The starting regular hours of a new paycheck by pay frequency (0 off cycle).
double default_regular_hours(models::PayFrequency frequency, bool off_cycle);

}  // namespace qv::payroll
