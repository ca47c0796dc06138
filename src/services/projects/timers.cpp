/*
 * Keeps running timers and turns a stopped one into a time entry. Operations that need the time
 * call the clock inside the lock or transaction, not before it. Work made of several steps runs in
 * a transaction, while listing, pausing and discarding lock the connection for a single repository
 * call. Stopping builds the entry from the timer, its billing data and one instant, inserts it,
 * removes the timer, and reads the entry back under a separate lock.
 */
#include "services/projects/timers.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "repositories/projects/time_entry_rows.hpp"
#include "repositories/projects/timer_rows.hpp"
#include "services/projects/project_checks.hpp"

namespace qv::projects {

namespace {

// The local calendar day ("%Y-%m-%d") and wall-clock time ("%H:%M:%S") of `t`.
struct TimerLocalMoment {
    std::string date;
    std::string time;
};
TimerLocalMoment timer_local_moment(dates::Instant t) {
    // "YYYY-MM-DDTHH:MM:SS[.fraction]+HH:MM" in the system zone.
    const std::string rfc = dates::local_time_rfc3339(t);
    // The positions rest on the fixed width of that text: in "YYYY-MM-DDT14:07:09+02:00" the 8
    // characters from position 11 are "14:07:09", and a fraction or offset after them is cut off.
    return {rfc.substr(0, 10), rfc.substr(11, 8)};
}

// Whole minutes of a stopped timer: at least 1, at most what 32 bits hold.
std::int32_t stopped_timer_minutes(std::int64_t elapsed_seconds) {
    // Part minutes are dropped, not rounded: 59 seconds give 0, raised to 1, and 179 seconds give
    // 2. A negative elapsed time also ends as 1.
    const std::int64_t minutes = std::max<std::int64_t>(1, elapsed_seconds / 60);
    // The cap is applied in 64 bits, before the cast, so a huge value cannot wrap to a wrong or
    // negative one.
    return static_cast<std::int32_t>(std::min<std::int64_t>(minutes, std::numeric_limits<std::int32_t>::max()));
}

// The entry a timer becomes when stopped at `now`.
models::TimeEntry entry_of_stopped_timer(db::Connection& c, const models::ActiveTimer& timer, dates::Instant now) {
    const bool paused = timer.status == models::TimerStatus::Paused;
    const std::int64_t elapsed =
        repo::timer_elapsed_seconds(timer.started_at, timer.paused_at, timer.total_paused_seconds, paused, now);
    const repo::TimerBilling billing = repo::timer_billing(c, timer.project_id, timer.employee_id);
    const TimerLocalMoment stop = timer_local_moment(now);

    models::TimeEntry e;
    e.project_id = timer.project_id;
    e.customer_id = billing.customer_id;
    e.employee_id = timer.employee_id;
    e.entry_date = stop.date;
    // A start text that cannot be parsed leaves start_time unset, and the entry is still made. For
    // a timer run from 23:30 to 00:15 the entry carries the second day's date and a start later
    // than its end; its 45 minutes come from the elapsed seconds, not from these two times.
    if (auto start = repo::parse_stored_timer_time(timer.started_at)) e.start_time = timer_local_moment(*start).time;
    e.end_time = stop.time;
    e.duration_minutes = stopped_timer_minutes(elapsed);
    e.description = timer.description;
    e.is_billable = timer.is_billable;
    e.hourly_rate = billing.hourly_rate;
    return e;
}

}  // namespace

const TimerClock& system_timer_clock() {
    // Built once and kept until the program ends, so the reference used as the default argument
    // stays valid.
    static const TimerClock clock = [] { return dates::now_instant(); };
    return clock;
}

Result<std::vector<models::ActiveTimer>> list_active_timers(db::Database& db, std::optional<std::int64_t> employee_id,
                                                            const TimerClock& clock) {
    auto g = db::lock_connection(db);
    return repo::list_active_timers(g.conn(), employee_id, clock());
}

Result<std::int64_t> start_timer(db::Database& db, const models::ActiveTimer& timer, const TimerClock& clock) {
    if (auto when = check_timer_started_at(timer); !when) return fail(when.error());
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        if (auto ref = db::require_rows(
                c, {{"projects", timer.project_id, "Project"}, {"employees", timer.employee_id, "Employee"}});
            !ref)
            return fail(ref.error());
        return repo::insert_active_timer(c, timer, clock());
    });
}

Status pause_timer(db::Database& db, std::int64_t id, const TimerClock& clock) {
    auto g = db::lock_connection(db);
    return repo::pause_active_timer(g.conn(), id, clock());
}

Status resume_timer(db::Database& db, std::int64_t id, const TimerClock& clock) {
    return db::with_transaction(db, [&](db::Connection& c) { return repo::resume_active_timer(c, id, clock()); });
}

Status update_timer(db::Database& db, const models::ActiveTimer& timer) {
    if (!timer.id) return fail(AppError::validation("Timer ID required"));
    if (auto when = check_timer_started_at(timer); !when) return when;
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        if (auto ref = db::require_rows(c, {{"active_timers", timer.id, "Timer"}, {"projects", timer.project_id, "Project"}});
            !ref)
            return ref;
        return repo::update_active_timer_row(c, timer);
    });
}

Status discard_timer(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return repo::delete_active_timer_row(g.conn(), id);
}

Result<models::TimeEntry> stop_timer(db::Database& db, std::int64_t id, const TimerClock& clock) {
    auto entry_id = db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        auto timer = repo::load_active_timer(c, id);
        if (!timer) return fail(timer.error());
        auto new_id = repo::insert_time_entry(c, entry_of_stopped_timer(c, *timer, clock()));
        if (!new_id) return new_id;
        // Runs after the insert but in the same transaction: if another stop has already removed
        // the timer, this fails and the entry just inserted is not kept.
        if (auto taken = repo::take_active_timer(c, id); !taken) return fail(taken.error());
        return new_id;
    });
    if (!entry_id) return fail(entry_id.error());
    auto g = db::lock_connection(db);
    return repo::load_time_entry(g.conn(), *entry_id);
}

}  // namespace qv::projects
