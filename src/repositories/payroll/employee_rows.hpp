// Employee rows: the list query and its row reader, one employee with its pay
// lines, and the statements that write the row. Every function takes the
// connection lock for its own statements (joining a caller's transaction) and
// opens none of its own; failures come back through the database-error mapper.
#pragma once

#include <cstdint>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/payroll/employee.hpp"

namespace qv::db {
class Database;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// A row of the employee list, columns by name. `pay_type` "hourly" (exactly)
// is hourly, any other text salary; `is_active` true only for 1; a NULL
// `pay_type` or `is_active` fails the row (column-type error).
DbResult<models::EmployeeSummary> read_employee_summary_row(const db::Stmt& st);

// (class_id, account_id) of one employee_pay_lines row, by position.
DbResult<models::EmployeePayLine> read_employee_pay_line_row(const db::Stmt& st);

// (employee_id, employee_name, account_type, account_last_four,
// prenote_date) by position.
DbResult<models::DirectDepositEmployee> read_direct_deposit_employee_row(const db::Stmt& st);

// Active employees whose routing and account numbers are both non-empty, by
// last name, then first name, with the date of their latest prenote file.
Result<std::vector<models::DirectDepositEmployee>> list_direct_deposit_employees(db::Database& db);

// The employee list: LIKE search on first name, last name or e-mail
// (parameters 1-3), department (exact), is_active (1/0), parameters numbered
// in that order; ORDER BY last_name, first_name; paged only when asked.
Result<std::vector<models::EmployeeSummary>> query_employees(db::Database& db, const models::EmployeeFilter& filter);

// One employee with its pay lines (sort order, then id), columns by name.
// `ssn`, `bank_routing_number` and `bank_account_number` are left absent.
// No row: not found "Employee {id} not found".
Result<models::Employee> load_employee(db::Database& db, std::int64_t id);

// INSERT of the 65 record columns (bank numbers as the record has them,
// normally absent); the new id.
Result<std::int64_t> insert_employee_row(db::Database& db, const models::Employee& e);

// UPDATE of the same 65 columns by the record's id; stored bank numbers kept
// when the record has none; `updated_at` now. Rows changed.
Result<std::int64_t> update_employee_row(db::Database& db, const models::Employee& e);

// "UPDATE employees SET wage_account_id", then the pay lines replaced by
// `lines` (already filtered), sort orders from 0.
Status replace_wage_account_and_pay_lines(db::Database& db, std::int64_t id,
                                          const std::optional<std::int64_t>& wage_account_id,
                                          const std::vector<models::EmployeePayLine>& lines);

}  // namespace qv::repo
