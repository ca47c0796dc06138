#include "lib/program_end.hpp"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

#include "db/connection.hpp"
#include "db/run_stop.hpp"
#include "lib/app_state.hpp"
#include "lib/runtime.hpp"

namespace qv::lib {

bool end_running_commands(AppState& state, std::chrono::milliseconds limit) {
    db::ask_every_run_to_stop();
    const auto interrupt_after = limit * 3 / 4;
    if (end_workers(interrupt_after)) return true;
    // A statement that does not look for the stop (a long read, a write's
    // step) is cut short: its command fails, its transaction rolls back.
    if (state.database) sqlite3_interrupt(state.database->unlocked_connection().raw());
    return end_workers(limit - interrupt_after);
}

void end_commands_or_leave(AppState& state, int signo) {
    if (end_running_commands(state)) return;
    std::fprintf(stderr, "Quorvane: a command was still running at the end; the program stops without it.\n");
    std::fflush(stderr);
    std::_Exit(signo != 0 ? 128 + signo : 1);
}

}  // namespace qv::lib
