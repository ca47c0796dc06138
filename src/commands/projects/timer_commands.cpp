// Commands on running timers: one service call each
// (services/projects/timers.hpp), on the system clock.
#include <cstdint>
#include <optional>
#include <vector>

#include "commands/projects/register.hpp"
#include "lib/command_binding.hpp"
#include "models/projects/active_timer.hpp"
#include "models/projects/time_entry.hpp"
#include "services/projects/timers.hpp"

namespace qv::commands {

namespace {

// The employee is optional, and an absent one reaches the service as an empty optional, not as
// zero.
Result<std::vector<models::ActiveTimer>> get_active_timers(
    db::Database& db, lib::Arg<"employeeId", std::optional<std::int64_t>> employee_id) {
    return projects::list_active_timers(db, *employee_id);
}

// Answers a 64-bit integer, not the timer record; a caller that wants the record has to read it
// with get_active_timers.
Result<std::int64_t> start_timer(db::Database& db, lib::Arg<"timer", models::ActiveTimer> timer) {
    return projects::start_timer(db, *timer);
}

Status pause_timer(db::Database& db, lib::Arg<"timerId", std::int64_t> id) { return projects::pause_timer(db, *id); }

Status resume_timer(db::Database& db, lib::Arg<"timerId", std::int64_t> id) {
    return projects::resume_timer(db, *id);
}

// Takes the whole timer record, unlike its neighbours, which take just "timerId".
Status update_timer(db::Database& db, lib::Arg<"timer", models::ActiveTimer> timer) {
    return projects::update_timer(db, *timer);
}

// Answers success or failure with no time entry, which is what sets it apart from stop_timer.
Status discard_timer(db::Database& db, lib::Arg<"timerId", std::int64_t> id) {
    return projects::discard_timer(db, *id);
}

// The one command here that turns a timer id into a TimeEntry, so the caller can show the entry
// without a second read.
Result<models::TimeEntry> stop_timer(db::Database& db, lib::Arg<"timerId", std::int64_t> id) {
    return projects::stop_timer(db, *id);
}

}  // namespace

// The argument names and types come from each function's signature; here just the command name is
// given.
void projects_detail::register_timer_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_active_timers", &get_active_timers);
    lib::add_command(r, "start_timer", &start_timer);
    lib::add_command(r, "pause_timer", &pause_timer);
    lib::add_command(r, "resume_timer", &resume_timer);
    lib::add_command(r, "update_timer", &update_timer);
    lib::add_command(r, "discard_timer", &discard_timer);
    lib::add_command(r, "stop_timer", &stop_timer);
}

}  // namespace qv::commands
