// The per-employee sums the W-2 wage file needs beyond the W-2 boxes, read
// from the processed pay runs paid in the year.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "app_error.hpp"

namespace qv::db {
class Database;
}

namespace qv::repo {

struct Efw2EmployeeExtras {
    std::string retirement_plan_type;  // as stored; empty when NULL
    double retirement_deferrals = 0.0; // sum of retirement_employee
    double hsa_contributions = 0.0;
    double tips = 0.0;                 // tips + cash tips
    bool has_overtime = false;         // overtime + double time above 0
};

// By employee id, for employees with paychecks on processed runs paid from
// {year}-01-01 to {year}-12-31; an employee known only from opening balances
// is absent. A failed read is the database error.
Result<std::unordered_map<std::int64_t, Efw2EmployeeExtras>> sum_efw2_employee_extras(db::Database& db,
                                                                                       std::int32_t tax_year);

}  // namespace qv::repo
