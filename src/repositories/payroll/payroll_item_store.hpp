// Writes of pay runs and their paychecks, and the year-to-date sums new
// paychecks start from. No function opens a transaction: the services run
// them inside theirs (db::with_transaction). Money is stored as given; the
// computation already rounded each figure to cents.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app_error.hpp"
#include "models/payroll/paycheck.hpp"

namespace qv::db {
class Database;
}

namespace qv::repo {

// Inserts a draft run with zero totals; the new id.
Result<std::int64_t> insert_pay_run_row(db::Database& db, const models::PayRun& run);

// Rewrites the run's four totals from its stored paychecks (employer-paid
// local taxes in the employer total), each sum rounded to cents once.
Status refresh_pay_run_totals(db::Database& db, std::int64_t pay_run_id);

// The employee's paycheck on the run. None: not found "Payroll item not found
// for employee {employee_id} in pay run {pay_run_id}".
Result<std::int64_t> find_payroll_item_id(db::Database& db, std::int64_t pay_run_id, std::int64_t employee_id);

// Inserts the paycheck's 44 computed columns; the new id.
Result<std::int64_t> insert_payroll_item(db::Database& db, std::int64_t pay_run_id, const models::PayrollItem& item);

// Rewrites the computed columns of (run, employee)'s paycheck; check, class
// and direct-deposit columns stay.
Status store_payroll_item(db::Database& db, std::int64_t pay_run_id, std::int64_t employee_id,
                          const models::PayrollItem& item);

// One allocation line: rate = base + every fringe, amount = hours x rate,
// taxable = hours x (base + cash fringes), employer fringe = hours x plan
// fringes; nothing rounded. The new id.
Result<std::int64_t> insert_wage_allocation(db::Database& db, std::int64_t payroll_item_id,
                                            const models::WageAllocationInput& line);
Status delete_wage_allocations(db::Database& db, std::int64_t payroll_item_id);

// The paycheck with its local taxes and allocation lines, then the run's
// totals refreshed. Unknown paycheck: the not-found of find_payroll_item_id.
Status delete_payroll_item(db::Database& db, std::int64_t pay_run_id, std::int64_t employee_id);

// "DELETE FROM pay_runs WHERE id = ?1" (paychecks and their rows cascade).
Status delete_pay_run_row(db::Database& db, std::int64_t pay_run_id);

// Year-to-date sums of processed paychecks dated in `year` (the first four
// characters of a pay date) plus the prior-payroll balances of that year.
// Gross wages exclude pre-tax premiums and HSA and never fail (a failing
// query counts 0); FICA wages fail on the paycheck query only.
double ytd_gross_wages_of(db::Database& db, std::int64_t employee_id, std::string_view year);
Result<double> ytd_fica_wages_of(db::Database& db, std::int64_t employee_id, std::string_view year);

// The first four characters of the pay date as a number; else the current
// UTC year.
std::int32_t pay_date_year(std::string_view pay_date);

// Latest pay date of the year's processed runs, and the latest prior-payroll
// as_of of the year; none when there is none. A failing query is the error.
Result<std::optional<std::string>> latest_processed_pay_date(db::Database& db, std::string_view year);
Result<std::optional<std::string>> latest_prior_payroll_as_of(db::Database& db, std::string_view year);

// A processed regular run that already paid `employee_id` for a day of the
// period start..end (both "YYYY-MM-DD", ends included), its paycheck not
// voided since by a run that voids it: the earliest such run's number and
// period; none when there is none.
struct PaidPeriod {
    std::string pay_run_number;
    std::string period_start;
    std::string period_end;
    std::string pay_date;  // how a person names the run: by the day it paid
};
Result<std::optional<PaidPeriod>> processed_run_paying(db::Database& db, std::int64_t employee_id,
                                                       std::string_view start, std::string_view end);

}  // namespace qv::repo
