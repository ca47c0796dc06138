// The checks of an employee record before it is stored: names not blank,
// dates real days, the e-mail address, every rate, amount, percentage and
// hour figure within the limit, and the class and accounts it names found.
#pragma once

#include <cstdint>
#include <optional>

#include "app_error.hpp"
#include "models/payroll/employee.hpp"

namespace qv::db {
class Connection;
}

namespace qv::payroll {

// In this order: "First name cannot be empty", "Last name cannot be empty",
// the hire and termination dates (absent or blank allowed), "The employment
// ends before it starts" for a termination before the hire date, the e-mail
// address, the pay rate and the other figures ("{label} can't be negative",
// "{label} is more than the program can hold"), the percentages (0..100;
// the retirement contribution only when it is a percent), "Employee number
// {n} is already used" for a number another employee than `stored_id` (the
// record being changed; none for a new one, whatever id it was sent with)
// holds, then the class, the wage account and each pay line's class and
// account ("Class 7 not found"). Reads, never writes; run inside the write's
// transaction.
Status check_employee_record(db::Connection& c, const models::Employee& e, std::optional<std::int64_t> stored_id);

}  // namespace qv::payroll
