// Opening balances from a previous payroll system: one row of year-to-date
// figures per employee and tax year, read by the year-to-date wage caps of
// later pay runs and by the W-2 figures. Saving is refused once the employee
// has a pay run of that year that is not void, because each paycheck fixes
// its caps when its run is created.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "models/payroll/prior_payroll.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll {

// The employee's rows, newest tax year first; an unreadable row fails the
// list with its database error.
Result<std::vector<models::PriorPayroll>> load_prior_payroll(db::Database& db, std::int64_t employee_id);
inline Result<std::vector<models::PriorPayroll>> fetch_prior_payroll(db::Database& db, std::int64_t employee_id) {
    return load_prior_payroll(db, employee_id);
}
inline Result<std::vector<models::PriorPayroll>> load_prior_payroll_for_employee(db::Database& db,
                                                                                std::int64_t employee_id) {
    return load_prior_payroll(db, employee_id);
}

// Warnings about figures that do not tie (withholding against the wages, box 1
// against gross, FUTA above its usual maximum), in a fixed order; empty when
// they tie. They never block a save. Pure.
std::vector<std::string> check_prior_payroll_figures(const models::PriorPayroll& p);

// Validation in this order, the first refusal answered: the tax year within
// the years the program has tax tables for ("Tax year must be from 2000 to
// 2100, ...", util/field_checks); the as-of date a real
// "YYYY-MM-DD" day of the tax year; gross, box 1, federal tax, Social Security
// and Medicare wages not negative; Social Security wages within the year's
// wage base and not above Medicare wages; tips within Social Security wages;
// every figure not negative and within the limit ("State tax can't be
// negative", "... is more than the program can hold"), stored in cents.
// Then, in one transaction, an unknown employee refused by name, the pay-run test and the upsert by (employee,
// year). The saved row's id (the same id when an existing row is replaced).
Result<std::int64_t> store_prior_payroll(db::Database& db, const models::PriorPayroll& p);
inline Result<std::int64_t> save_prior_payroll(db::Database& db, const models::PriorPayroll& p) {
    return store_prior_payroll(db, p);
}

// Deletes one row; an id without a row is no error. Allowed while pay runs of
// that year exist.
Status remove_prior_payroll(db::Database& db, std::int64_t id);

}  // namespace qv::payroll
