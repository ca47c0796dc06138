// The statements of workers' compensation: the classes, each employee's one
// class, and the processed payroll of a period grouped by the class the
// employee holds now. Each function takes the connection lock for its own
// statement (joining a caller's transaction) and opens none of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/payroll_tax/payroll_tax_settings.hpp"

namespace qv::db {
class Database;
}

namespace qv::repo {

// Every class, active or not, by code.
Result<std::vector<models::WorkersCompClass>> list_workers_comp_class_rows(db::Database& db);
// The new id; the record's id is not used. The record is stored as given.
Result<std::int64_t> insert_workers_comp_class_row(db::Database& db, const models::WorkersCompClass& c);
// Rewrites the row of `id`; no such row changes nothing.
Status update_workers_comp_class_row(db::Database& db, std::int64_t id, const models::WorkersCompClass& c);
// Deletes the row; NotFound "Workers' comp class {id} not found" when there
// is none.
Status delete_workers_comp_class_row(db::Database& db, std::int64_t id);
// Employees assigned to the class.
Result<std::int64_t> count_workers_comp_class_employees(db::Database& db, std::int64_t class_id);

// The employee's class; none without an assignment.
Result<std::optional<std::int64_t>> employee_workers_comp_class_row(db::Database& db, std::int64_t employee_id);
// Sets or replaces the assignment (a missing employee or class fails on the
// foreign key).
Status upsert_employee_workers_comp_row(db::Database& db, std::int64_t employee_id, std::int64_t class_id);
// No assignment afterwards; an employee without one is no error.
Status delete_employee_workers_comp_row(db::Database& db, std::int64_t employee_id);

// One class's processed payroll in the period, as summed (unrounded). The
// group of employees without a class has no id, code or description and rate 0.
struct WorkersCompPayrollGroup {
    std::optional<std::int64_t> class_id;
    std::optional<std::string> code;
    std::optional<std::string> description;
    double rate_per_100 = 0.0;
    std::int64_t employee_count = 0;  // distinct employees
    double gross = 0.0;
    double overtime_premium = 0.0;  // the part of overtime and double-time pay above straight time
    double tips = 0.0;              // reported and cash tips
};
// Processed runs paid between the two dates (inclusive, compared as text),
// by code, the group without a class last; one statement for the period.
Result<std::vector<WorkersCompPayrollGroup>> workers_comp_payroll_groups(db::Database& db,
                                                                         std::string_view start_date,
                                                                         std::string_view end_date);

}  // namespace qv::repo
