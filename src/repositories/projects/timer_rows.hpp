// Rows of running timers: the stored time texts, the elapsed-time rule, the
// reader (by column name) and the statements of the timer store. Time texts
// are UTC "%Y-%m-%d %H:%M:%S"; the local zone plays no part in any of this.
// Every function runs on a connection whose lock the caller holds; `now` is
// the caller's clock reading, so tests can fix it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/projects/active_timer.hpp"
#include "util/dates.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db
namespace qv::rows {
class ColumnLookup;
}

namespace qv::repo {

// A stored time text as an instant, first form that fits: exactly
// "%Y-%m-%d %H:%M:%S" taken as UTC; RFC 3339 with an offset ("T", "t" or a
// blank between date and time); otherwise `now`. Never fails.
std::optional<dates::Instant> parse_stored_timer_time(std::string_view text);
dates::Instant parse_timer_time(std::string_view text, dates::Instant now);
// `t` as the stored form, UTC "%Y-%m-%d %H:%M:%S" (seconds cut).
std::string timer_time_text(dates::Instant t);

// Whole seconds from the start to the end of the measured span (paused_at for
// a paused timer that has one, else now), truncated toward zero, less the
// finished pauses; never below 0.
std::int64_t timer_elapsed_seconds(std::string_view started_at, const std::optional<std::string>& paused_at,
                                   std::int64_t total_paused_seconds, bool paused, dates::Instant now);

// One row of the timer query (t.*, project_name, employee_name), by name,
// with elapsed_seconds worked out at `now`. "paused" is paused, any other
// status text running; a NULL started_at or total_paused_seconds fails the row.
DbResult<models::ActiveTimer> read_active_timer_row(const db::Stmt& st, rows::ColumnLookup& cols, dates::Instant now);

// Open timers (running and paused), of one employee when given, the latest
// start first.
Result<std::vector<models::ActiveTimer>> list_active_timers(db::Connection& conn,
                                                            std::optional<std::int64_t> employee_id,
                                                            dates::Instant now);
// A new running timer started at `now` with no pauses; only project,
// employee, description and billable flag are taken from `t`. The new id.
Result<std::int64_t> insert_active_timer(db::Connection& conn, const models::ActiveTimer& t, dates::Instant now);
// Pauses a running timer at `now`; a paused timer or an unknown id is left as
// it is.
Status pause_active_timer(db::Connection& conn, std::int64_t id, dates::Instant now);
// Adds the current pause (paused_at to now, whole seconds, not limited
// below) to the finished pauses and runs the timer again; a timer without
// paused_at is only marked running. NotFound "Timer not found" for an id no
// row has (or an unreadable row).
Status resume_active_timer(db::Connection& conn, std::int64_t id, dates::Instant now);
// Project, description and billable flag replaced; Validation "Timer ID
// required" without an id; an unknown id changes nothing.
Status update_active_timer_row(db::Connection& conn, const models::ActiveTimer& t);
// Removes the timer; an unknown id is no error.
Status delete_active_timer_row(db::Connection& conn, std::int64_t id);

// The stored timer as a stop reads it (no names, no elapsed time); NotFound
// "Timer not found" for any failure.
Result<models::ActiveTimer> load_active_timer(db::Connection& conn, std::int64_t id);
// Removes exactly one timer row: NotFound "Timer not found" when none was
// there (another stop took it first).
Status take_active_timer(db::Connection& conn, std::int64_t id);

// The customer of a timer's project and the rate its time is worth: the
// employee's rate on the project when an assignment row has one (active or
// not), else the project's rate. Both none without a project, and when the
// lookup fails (a project gone): the lookup never fails a stop.
struct TimerBilling {
    std::optional<std::int64_t> customer_id;
    std::optional<double> hourly_rate;
};
TimerBilling timer_billing(db::Connection& conn, std::optional<std::int64_t> project_id,
                           std::optional<std::int64_t> employee_id);

}  // namespace qv::repo
