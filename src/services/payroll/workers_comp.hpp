// Workers' compensation: the company's classes (an insurer's code with a rate
// in dollars per 100 dollars of payroll), the one class each employee belongs
// to, and the report that prices a period's processed payroll by class.
// Payroll counts under the class the employee holds when the report runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/payroll/workers_comp.hpp"
#include "models/payroll_tax/payroll_tax_settings.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll {

// Every class, active or not, by code.
Result<std::vector<models::WorkersCompClass>> load_workers_comp_classes(db::Database& db);

// Code trimmed, description trimmed (blank: none), state trimmed and in upper
// case (blank: none); then refused when the code is empty ("Enter the class
// code from your policy, e.g. 8810.") or the rate is negative ("The rate
// can't be negative."). Without an id a new class (its id), with one that
// class rewritten (the given id, also when no row has it).
Result<std::int64_t> store_workers_comp_class(db::Database& db, models::WorkersCompClass c);

// Refused while employees are assigned ("{n} employee is / {n} employees are
// still in this class. ..."); the count and the delete run in one
// transaction. A missing id deletes nothing.
Status remove_workers_comp_class(db::Database& db, std::int64_t class_id);

// The employee's class; none when the employee has none.
Result<std::optional<std::int64_t>> load_employee_workers_comp_class(db::Database& db, std::int64_t employee_id);

// With a class: sets or replaces it; without: the employee has none. A missing
// employee or class fails with the database error.
Status assign_employee_workers_comp_class(db::Database& db, std::int64_t employee_id,
                                          std::optional<std::int64_t> class_id);

// Processed runs paid between the two "%Y-%m-%d" dates (both included; the
// texts are echoed, not checked). Per class: gross, the overtime premium
// (excluded unless `include_overtime_premium`), tips, reportable payroll =
// gross - excluded premium - tips and premium = reportable / 100 x rate, each
// rounded to cents once; the totals are the cents of the lines' sums.
Result<models::WorkersCompReport> build_workers_comp_report(db::Database& db, std::string_view start_date,
                                                            std::string_view end_date,
                                                            bool include_overtime_premium);

}  // namespace qv::payroll
