// Opening payroll balances as stored: the row reader, an employee's list, the
// test for pay runs that would keep stale year-to-date caps, and the upsert.
// Each function takes the connection lock for its own statements and opens no
// transaction (the store service wraps the test and the upsert in one).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/payroll/prior_payroll.hpp"

namespace qv::db {
class Database;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// The seventeen record columns, by name. A NULL or a text in a number column
// fails the row with that column's error (never read as 0).
DbResult<models::PriorPayroll> read_prior_payroll_row(const db::Stmt& st);

// The employee's rows, newest tax year first. A row that cannot be read fails
// the whole list: dropping it would leave figures out of the W-2 and caps.
Result<std::vector<models::PriorPayroll>> list_prior_payroll(db::Database& db, std::int64_t employee_id);

// Paychecks of the employee on runs that are not void and whose pay date's
// first four characters are `year`.
Result<std::int64_t> count_live_paychecks_in_year(db::Database& db, std::int64_t employee_id, std::string_view year);

// Inserts the row, or replaces the as-of date and the thirteen amounts of the
// employee's row of that tax year (updated_at now). The record's id is not
// used. The id of the row saved, new or existing.
Result<std::int64_t> upsert_prior_payroll(db::Database& db, const models::PriorPayroll& p);

}  // namespace qv::repo
