// The two leave balances (vacation and sick, in hours) and their ledger: a
// balance moves only together with its pto_ledger row, in one transaction
// (joining the caller's). Failures are the service error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/payroll/payroll_records.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll {

// COALESCE(balance, 0); "sick" reads sick_balance, any other text pto_balance.
// An unknown employee is a database error.
Result<double> pto_balance_of(db::Database& db, std::int64_t employee_id, std::string_view leave_type);

// Applies round(hours, cents) to the balance and writes its row with the new
// balance (rounded to cents); a change under half a cent writes nothing. The
// balance after the call.
Result<double> record_pto_entry(db::Database& db, std::int64_t employee_id, std::optional<std::int64_t> pay_run_id,
                                std::string_view entry_date, double hours, std::string_view leave_type,
                                std::string_view kind, std::optional<std::string> note);
inline Result<double> add_pto_ledger_row(db::Database& db, std::int64_t employee_id,
                                         std::optional<std::int64_t> pay_run_id, std::string_view entry_date,
                                         double hours, std::string_view leave_type, std::string_view kind,
                                         std::optional<std::string> note) {
    return record_pto_entry(db, employee_id, pay_run_id, entry_date, hours, leave_type, kind, std::move(note));
}

// Whether an unreversed vacation accrual of the employee is dated within the
// period prefix ("YYYY-MM" or "YYYY"); none matches nothing.
Result<bool> has_vacation_accrual_in_period(db::Database& db, std::optional<std::int64_t> employee_id,
                                            std::optional<std::string> period_prefix);
inline Result<bool> vacation_accrued_in_period(db::Database& db, std::optional<std::int64_t> employee_id,
                                               std::optional<std::string> period_prefix) {
    return has_vacation_accrual_in_period(db, employee_id, std::move(period_prefix));
}

// A hand adjustment to `new_balance`: leave type exactly "vacation" or "sick"
// ("Leave is vacation or sick"); `date` a real day "YYYY-MM-DD" under the
// label "Date"; a balance past the limit "Balance is more than the program
// can hold"; an unknown employee is "Employee {id} not found"; an
// "adjustment" row noted `note` or "Adjusted by hand".
Status set_pto_balance(db::Database& db, std::int64_t employee_id, std::string_view leave_type,
                       std::string_view date, double new_balance, std::optional<std::string> note);

// The employee's rows except 0-hour reversals, newest first.
Result<std::vector<models::PtoLedgerEntry>> list_pto_ledger(db::Database& db, std::int64_t employee_id);

}  // namespace qv::payroll
