// The wage allocations of processed paychecks in a range of pay dates, with
// their employee and project, for the certified-payroll report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"

namespace qv::db {
class Database;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// One allocation row; rates per hour.
struct PrevailingWageRow {
    std::int64_t employee_id = 0;
    std::string employee_name;  // first name, space, last name
    std::optional<std::int64_t> project_id;
    std::string project_name;  // "Unassigned" without a project
    std::optional<std::string> work_state;
    double hours = 0.0;
    double base_rate = 0.0;  // the allocation's base rate, else its rate
    double health_welfare_rate = 0.0;
    bool health_welfare_as_cash = false;  // only a stored 1 is cash
    double pension_rate = 0.0;
    bool pension_as_cash = false;
    double training_rate = 0.0;
    bool training_as_cash = false;
    double other_fringe_rate = 0.0;
    bool other_fringe_as_cash = false;
};

// By column name: employee_id, employee_name, project_id, project_name,
// work_state, hours, base_rate and the four rates with their as-cash flags.
// A NULL hours or base rate, or a column of the wrong type, fails the row.
DbResult<PrevailingWageRow> read_prevailing_wage_row(const db::Stmt& st);

// Allocations of paychecks of processed runs paid between the two dates
// (inclusive, compared as text), by employee last and first name, then
// project name. One statement; any failing row fails the whole list.
Result<std::vector<PrevailingWageRow>> prevailing_wage_rows(db::Database& db, std::string_view start_date,
                                                            std::string_view end_date);

}  // namespace qv::repo
