/*
 * Sets the JSON words of the project and timer statuses and the JSON keys of the time entry filter
 * and two argument records.
 */
#include "models/projects/project_records.hpp"

#include "json/record.hpp"

namespace qv::models {

// The quoted words are the outside form: renaming an enumerator leaves messages unchanged, while
// changing a word such as "on_hold" breaks those that carry it.
QV_JSON_ENUM(ProjectStatus, {Self::Active, "active"}, {Self::Completed, "completed"}, {Self::OnHold, "on_hold"},
             {Self::Cancelled, "cancelled"});
QV_JSON_ENUM(TimerStatus, {Self::Running, "running"}, {Self::Paused, "paused"});

// The two flags are optional so that absent and false stay apart: is_billed false is a condition,
// absent is none.
QV_JSON_RECORD(TimeEntryFilter, field("project_id", &Self::project_id), field("customer_id", &Self::customer_id),
               field("employee_id", &Self::employee_id), field("date_from", &Self::date_from),
               field("date_to", &Self::date_to), field("is_billable", &Self::is_billable),
               field("is_billed", &Self::is_billed), field("page", &Self::page), field("per_page", &Self::per_page));
QV_JSON_RECORD(TimerArgs, field("timer_id", &Self::timer_id));
QV_JSON_RECORD(ProjectEmployeeArgs, field("project_id", &Self::project_id), field("employee_id", &Self::employee_id));

}  // namespace qv::models
