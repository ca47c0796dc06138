// An employee's assignment to a project, and the filter of the project list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// One row of `project_employees` (8 fields). Required: `project_id`,
// `employee_id`; read without `is_active` the assignment is active. The two
// names are filled when assignments are listed and are never stored.
struct ProjectEmployee {
    std::optional<std::int64_t> id;
    std::int64_t project_id = 0;
    std::int64_t employee_id = 0;
    std::optional<double> hourly_rate;  // dollars per hour; none: the project's rate applies
    bool is_active = true;              // false once unassigned (the row is kept)
    std::optional<std::string> assigned_at;  // UTC, set by the first assignment
    std::optional<std::string> employee_name;  // first name, a blank, last name
    std::optional<std::string> project_name;
};
QV_JSON_RECORD_DECLARE(ProjectEmployee);

// get_projects; every field optional. `status` is compared with the stored
// text exactly; `search` matches name or description, ASCII letters in
// either case.
struct ProjectFilter {
    std::optional<std::int64_t> customer_id;
    std::optional<std::string> status;
    std::optional<std::string> search;
    std::optional<std::int32_t> page;
    std::optional<std::int32_t> per_page;
};
QV_JSON_RECORD_DECLARE(ProjectFilter);

}  // namespace qv::models
