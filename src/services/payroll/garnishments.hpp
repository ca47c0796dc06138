// An employee's garnishment orders and the advance balance. Each operation
// holds the connection lock for its statement; a write and its checks run in
// one transaction.
#pragma once

#include <cstdint>
#include <vector>

#include "app_error.hpp"
#include "models/payroll/payroll_records.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll {

// Refusals, in this order: an amount or percent past the limit ("Garnishment
// amount is more than the program can hold"), "Garnishment amounts cannot be negative", "Max
// percent must be between 0 and 100", "Method must be 'fixed' or 'percent'",
// "Garnishment percent must be between 0 and 100", "Garnishment type cannot
// be empty", then a type or description with control characters or longer
// than kNameMaxChars.
Status validate_garnishment(const models::Garnishment& g);

// All of the employee's orders, active or not, by priority, then id.
Result<std::vector<models::Garnishment>> list_garnishments(db::Database& db, std::int64_t employee_id);
// Validates, refuses an unknown employee ("Employee 9 not found"), then
// inserts with the fixed amount rounded to cents; the new id.
Result<std::int64_t> insert_garnishment(db::Database& db, const models::Garnishment& g);
// Validates, requires an id ("Garnishment ID required"), refuses an unknown
// garnishment or employee by name, then updates.
Status store_garnishment(db::Database& db, const models::Garnishment& g);
// NotFound "Garnishment {id} not found" when there is none.
Status remove_garnishment(db::Database& db, std::int64_t id);

// Sum of advance_amount - advance_repayment over the employee's paychecks of
// every pay run that is not void, rounded to cents. A failing query is the
// database error (never a silent 0).
Result<double> advance_balance_of(db::Database& db, std::int64_t employee_id);

}  // namespace qv::payroll
