// The boundary checks of a paycheck's edit and of what it computes to: no
// hours or amount entered below zero or past the limit, every allocation line
// likewise and its project found, and no computed figure or run total the
// program could not hold.
#pragma once

#include <cstdint>

#include "app_error.hpp"
#include "models/payroll/paycheck.hpp"

namespace qv::db {
class Connection;
}

namespace qv::payroll {

// The entered figures in form order ("Regular hours can't be negative",
// "Bonus is more than the program can hold"), then each wage allocation line
// ("Allocation 2 hours ..."; "Allocation 2 project 9 not found"). Reads only.
Status check_payroll_input(db::Connection& c, const models::PayrollInput& in);

// The computed paycheck's pay, deductions and net within the limit
// ("Gross pay is more than the program can hold").
Status check_computed_paycheck(const models::PayrollItem& item);

// The run's stored totals within the limit (after they were refreshed, inside
// the write's transaction): "The pay run's total is more than the program can
// hold".
Status check_pay_run_totals(db::Connection& c, std::int64_t pay_run_id);

}  // namespace qv::payroll
