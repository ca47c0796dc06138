// The W-2 count behind the e-file mandate. Runs on the caller's connection
// with the connection lock held by the caller.
#pragma once

#include <cstdint>

#include "app_error.hpp"

namespace qv::db {
class Connection;
}

namespace qv::repo {

// Employees with W-2 wages in `tax_year`: paid in a processed pay run dated
// in the year, or entered as prior payroll for the year; each employee once.
Result<std::int64_t> count_w2_employees(db::Connection& conn, std::int32_t tax_year);

}  // namespace qv::repo
