// A running or paused timer, and the argument record of the remote timer list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"
#include "models/projects/project_records.hpp"  // TimerStatus

namespace qv::models {

// One row of `active_timers` (13 fields). Required: `started_at`; read
// without a status the timer is running, without `total_paused_seconds` it
// has 0, without `is_billable` it is billable. Time texts are UTC,
// "%Y-%m-%d %H:%M:%S". The names and `elapsed_seconds` are filled on read and
// never stored.
struct ActiveTimer {
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> project_id;
    std::optional<std::int64_t> employee_id;
    std::optional<std::string> description;
    TimerStatus status = TimerStatus::Running;
    std::string started_at;
    std::optional<std::string> paused_at;  // start of the current pause; none while running
    std::int64_t total_paused_seconds = 0;  // finished pauses
    bool is_billable = true;
    std::optional<std::string> created_at;
    std::optional<std::string> project_name;
    std::optional<std::string> employee_name;
    std::optional<std::int64_t> elapsed_seconds;  // running time less pauses, never below 0
};
QV_JSON_RECORD_DECLARE(ActiveTimer);

// get_active_timers from another machine: the employee whose timers are asked
// for; none lists every open timer.
struct TimerListArgs {
    std::optional<std::int64_t> employee_id;
};
QV_JSON_RECORD_DECLARE(TimerListArgs);

}  // namespace qv::models
