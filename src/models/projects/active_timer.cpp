/*
 * Ties a timer row and the argument of the remote timer list to their JSON keys.
 */
#include "models/projects/active_timer.hpp"

#include "json/record.hpp"

namespace qv::models {

// A defaulted field whose key is missing keeps the member's initializer from the header, so
// changing Running, 0 or true there also changes what a shorter message means.
QV_JSON_RECORD(ActiveTimer, field("id", &Self::id), field("project_id", &Self::project_id),
               field("employee_id", &Self::employee_id), field("description", &Self::description),
               field("status", &Self::status, defaulted), field("started_at", &Self::started_at),
               field("paused_at", &Self::paused_at),
               field("total_paused_seconds", &Self::total_paused_seconds, defaulted),
               field("is_billable", &Self::is_billable, defaulted), field("created_at", &Self::created_at),
               field("project_name", &Self::project_name), field("employee_name", &Self::employee_name),
               field("elapsed_seconds", &Self::elapsed_seconds));

QV_JSON_RECORD(TimerListArgs, field("employee_id", &Self::employee_id, defaulted));

}  // namespace qv::models
