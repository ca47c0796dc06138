// Paid-time-off ledger rows and the two leave balances on the employee row.
// The leave type "sick" names `sick_balance`; every other text `pto_balance`.
// Each function takes the connection lock for its statements and opens no
// transaction (services/payroll/pto_ledger wraps the writes).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/payroll/payroll_records.hpp"

namespace qv::db {
class Database;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// The eight listed columns, by position.
DbResult<models::PtoLedgerEntry> read_pto_ledger_row(const db::Stmt& st);
// (employee id, leave type, SUM(hours)) of a run's not yet reversed entries.
DbResult<std::tuple<std::int64_t, std::string, double>> read_pto_run_total_row(const db::Stmt& st);
// (entry id, leave type, kind, hours) of one paycheck's accrual and use.
DbResult<std::tuple<std::int64_t, std::string, std::string, double>> read_pto_run_entry_row(const db::Stmt& st);

// COALESCE(balance, 0) of the employee; no such employee is a database error.
Result<double> read_pto_balance(db::Database& db, std::int64_t employee_id, std::string_view leave_type);
Status write_pto_balance(db::Database& db, std::int64_t employee_id, std::string_view leave_type, double balance);

struct PtoRow {
    std::int64_t employee_id = 0;
    std::optional<std::int64_t> pay_run_id;
    std::string entry_date;
    std::string leave_type;
    std::string kind;
    double hours = 0.0;
    double balance_after = 0.0;
    std::optional<std::string> note;
};
Status insert_pto_row(db::Database& db, const PtoRow& row);

// The employee's rows except 0-hour reversals, newest first (date, then id).
Result<std::vector<models::PtoLedgerEntry>> list_pto_ledger_rows(db::Database& db, std::int64_t employee_id);

// An unreversed vacation accrual of the employee whose date begins with the
// prefix (none binds NULL and matches nothing).
Result<bool> vacation_accrual_exists(db::Database& db, std::optional<std::int64_t> employee_id,
                                     std::optional<std::string> prefix);

}  // namespace qv::repo
