// Project and time-tracking value sets, the time entry list filter, and the
// project-employee argument record of the LAN host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// "active", "completed", "on_hold", "cancelled"; a project read without a
// status is active.
enum class ProjectStatus { Active, Completed, OnHold, Cancelled };
QV_JSON_ENUM_DECLARE(ProjectStatus);

// "running", "paused"; a timer read without a status is running.
enum class TimerStatus { Running, Paused };
QV_JSON_ENUM_DECLARE(TimerStatus);

// Remote stop_timer, pause_timer, resume_timer and discard_timer: one
// active_timers row.
struct TimerArgs {
    std::int64_t timer_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(TimerArgs);

// get_time_entries, get_time_entry_totals; every field optional.
struct TimeEntryFilter {
    std::optional<std::int64_t> project_id;
    std::optional<std::int64_t> customer_id;
    std::optional<std::int64_t> employee_id;
    std::optional<std::string> date_from;
    std::optional<std::string> date_to;
    std::optional<bool> is_billable;
    std::optional<bool> is_billed;
    std::optional<std::int32_t> page;
    std::optional<std::int32_t> per_page;
};
QV_JSON_RECORD_DECLARE(TimeEntryFilter);

// unassign_employee_from_project.
struct ProjectEmployeeArgs {
    std::int64_t project_id = 0;   // required
    std::int64_t employee_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(ProjectEmployeeArgs);

}  // namespace qv::models
