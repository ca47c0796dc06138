// Running timers: start, pause, resume, change, discard, and stop into a time
// entry. Stored time texts stay UTC and all elapsed arithmetic is in UTC; the
// entry a stop makes is dated by the local calendar day of the stop, and its
// start and end times are the local wall-clock times ("%H:%M:%S") of the
// timer's start and of the stop, so invoices and pay periods see the day the
// work was done where it was done. Timers write no audit rows.
//
// `clock` gives "now"; the commands use the system clock, tests a fixed one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app_error.hpp"
#include "models/projects/active_timer.hpp"
#include "models/projects/time_entry.hpp"
#include "util/dates.hpp"

namespace qv::db {
class Database;
}

namespace qv::projects {

using TimerClock = std::function<dates::Instant()>;
// The system clock (dates::now_instant).
const TimerClock& system_timer_clock();

// Open timers, of one employee when given, the latest start first, each with
// its elapsed seconds at now.
Result<std::vector<models::ActiveTimer>> list_active_timers(db::Database& db, std::optional<std::int64_t> employee_id,
                                                            const TimerClock& clock = system_timer_clock());
// A new running timer started now; the new id. Other open timers, also of
// the same employee, are left alone.
Result<std::int64_t> start_timer(db::Database& db, const models::ActiveTimer& timer,
                                 const TimerClock& clock = system_timer_clock());
Status pause_timer(db::Database& db, std::int64_t id, const TimerClock& clock = system_timer_clock());
// NotFound "Timer not found" for an id no timer has.
Status resume_timer(db::Database& db, std::int64_t id, const TimerClock& clock = system_timer_clock());
// Project, description and billable flag; Validation "Timer ID required".
Status update_timer(db::Database& db, const models::ActiveTimer& timer);
Status discard_timer(db::Database& db, std::int64_t id);

// In one transaction: reads the timer, works out its minutes (elapsed
// seconds / 60, at least 1), its customer and rate through the project and
// the employee's assignment, inserts the entry and removes the timer. Removing
// must take exactly one row, so of two stops of one timer one makes the entry
// and the other fails with NotFound "Timer not found" and writes nothing.
// The new entry, read back after the transaction.
Result<models::TimeEntry> stop_timer(db::Database& db, std::int64_t id,
                                     const TimerClock& clock = system_timer_clock());

}  // namespace qv::projects
