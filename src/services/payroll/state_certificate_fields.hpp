// The state withholding certificate values of an employee: their checks before
// any write, and the follow-up update that stores six of them cleaned.
#pragma once

#include <cstdint>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct Employee;
}

namespace qv::payroll {

// Pure. The first failing rule, as a validation error: state filing status
// (trimmed, one of six exact texts), negative allowances, negative exemption,
// rate table (CT codes A-F or N for a CT employee, else NJ tables A-E; the
// employee's state is `work_state` when present, even empty, else `state`),
// elected rate (within 1e-9 of the eight Arizona percentages). The last two
// apply whatever the state.
Status validate_state_certificate_fields(const models::Employee& e);

// One UPDATE of the employee row: additional allowances and exemption never
// below 0, the rate as given, exempt 1/0, the rate table trimmed and upper-cased
// (NULL when empty), reduced withholding round(max(v, 0) * 100) / 100.
// Leaves `updated_at` alone. Joins the caller's transaction.
Status save_state_withholding_fields(db::Database& db, std::int64_t employee_id, const models::Employee& e);

}  // namespace qv::payroll
