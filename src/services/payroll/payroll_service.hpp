// Employee maintenance: create, change and delete an employee with its state
// certificate values, wage account, pay lines and time-off rows, and the
// employee changes of the front end that also carry the sealed identifiers.
// Every change runs in one transaction (joining a caller's): a failure at any
// step leaves the employee as it was.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "models/payroll/employee.hpp"

namespace qv::db {
class Database;
}
namespace qv::crypto {
class SessionKey;
}

namespace qv::payroll {

// State certificate checks, check_employee_record (employee_checks.hpp) inside
// the transaction, then the row, its certificate values, wage
// account and pay lines, and "Starting balance" rows for a vacation or sick
// balance of at least half a cent. The new id. The record's bank numbers and
// id are not used (callers take the identifiers out first).
Result<std::int64_t> insert_employee(db::Database& db, const models::Employee& e);

// Checks, "Employee ID required", check_employee_record, an id without a row
// refused ("Employee 9 not found"), then the row (stored bank numbers kept
// when none is sent), certificate values, pay lines and a "Changed on the
// employee form" row for each balance that moved by half a cent or more.
Status save_employee_changes(db::Database& db, const models::Employee& e);
inline Status update_employee_record(db::Database& db, const models::Employee& e) {
    return save_employee_changes(db, e);
}

// The wage account, then the pay lines rewritten: a line without class and
// account, one equal to the employee's own class and wage account (an absent
// account counting as the wage account), and repeats are dropped.
Status save_wage_account_and_pay_lines(db::Database& db, std::int64_t employee_id, const models::Employee& e);

// Refuses an employee with paychecks or time entries ("Cannot delete employee
// with existing payroll or time history. Deactivate it instead."); else
// deletes the employee's ledger, direct-deposit, workers' compensation and
// new-hire rows and the employee (pay lines, garnishments and project
// assignments by cascade), all or nothing. An unknown id deletes nothing and
// is NotFound "Employee {id} not found".
Status remove_employee(db::Database& db, std::int64_t id);
inline Status delete_employee_record(db::Database& db, std::int64_t id) { return remove_employee(db, id); }

// The front end's create and update: identifiers taken and checked, the key
// required when one is sent and encryption is on, every present value sealed
// before any write, then one transaction for the employee and the sealed
// values; the stored employee read back. Failures as display texts (the
// identifier messages without a kind prefix).
std::expected<models::Employee, std::string> create_employee_with_identifiers(db::Database& db,
                                                                              const crypto::SessionKey& key,
                                                                              models::Employee e);
std::expected<models::Employee, std::string> update_employee_with_identifiers(db::Database& db,
                                                                              const crypto::SessionKey& key,
                                                                              models::Employee e);

// The pay lines save_wage_account_and_pay_lines keeps, in order.
std::vector<models::EmployeePayLine> kept_pay_lines(const models::Employee& e);

}  // namespace qv::payroll
