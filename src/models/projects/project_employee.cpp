/*
 * Ties an employee's project assignment and the filter of the project list to their JSON keys.
 */
#include "models/projects/project_employee.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(ProjectEmployee, field("id", &Self::id), field("project_id", &Self::project_id),
               field("employee_id", &Self::employee_id), field("hourly_rate", &Self::hourly_rate),
               field("is_active", &Self::is_active, defaulted), field("assigned_at", &Self::assigned_at),
               field("employee_name", &Self::employee_name), field("project_name", &Self::project_name));

// status is plain text here rather than a ProjectStatus, so a word outside that set still reads
// and then has to match the stored text.
QV_JSON_RECORD(ProjectFilter, field("customer_id", &Self::customer_id), field("status", &Self::status),
               field("search", &Self::search), field("page", &Self::page), field("per_page", &Self::per_page));

}  // namespace qv::models
