#include "lib/program_end.hpp"

#include <sqlite3.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "db/connection.hpp"
#include "db/run_stop.hpp"
#include "lib/app_state.hpp"
#include "lib/runtime.hpp"
#include "net/host/lan_host.hpp"

namespace qv::lib {

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds left_until(Clock::time_point t) {
    return std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()));
}

// The pool's commands and the host's sessions have all ended by `until`.
bool all_ended_by(const std::shared_ptr<net::LanHost>& host, Clock::time_point until) {
    if (!end_workers(left_until(until))) return false;
    return !host || host->shared().wait_until_idle(left_until(until));
}

}  // namespace

bool end_running_commands(AppState& state, std::chrono::milliseconds limit) {
    const auto start = Clock::now();
    // A hosted company takes no new connection nor request from now on; the
    // requests under way finish and are answered, or are cut off below (a
    // save cut off rolls back with its request's record, so the client's
    // retry stores it once).
    const auto host = state.host.host();
    if (host) host->shared().request_drain();
    db::ask_every_run_to_stop();
    // A backup's or a restore's check inside one long step of SQLite never
    // looks at the stop: it is interrupted now, and once more below in case
    // it began meanwhile.
    db::interrupt_stopped_statements();
    if (all_ended_by(host, start + limit * 3 / 4)) return true;
    // A statement that does not look for the stop (a long read, a write's
    // step, a LAN client's report) is cut short: its command fails, its
    // transaction rolls back; the LAN connections close.
    if (state.database) sqlite3_interrupt(state.database->unlocked_connection().raw());
    db::interrupt_stopped_statements();
    if (host) host->stop();
    return all_ended_by(host, start + limit);
}

void end_commands_or_leave(AppState& state, int signo) {
    if (end_running_commands(state)) return;
    std::fprintf(stderr, "Quorvane: a command was still running at the end; the program stops without it.\n");
    std::fflush(stderr);
    std::_Exit(signo != 0 ? 128 + signo : 1);
}

}  // namespace qv::lib
