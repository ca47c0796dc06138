// The end of the program (a stop signal, the window closed, a switch of
// company), before the managed states are destroyed: the asynchronous
// commands on the worker pool use the states and the process's static data
// without holding them, so none may still run once those go.
#pragma once

#include <chrono>

namespace qv::lib {

class AppState;

// How long the end waits for the commands and LAN requests under way:
// short enough that a stop signal ends the program within 2 s, long enough
// for any save.
inline constexpr std::chrono::milliseconds kCommandsEndLimit{1500};

// Asks every run and long statement to stop (db/run_stop.hpp: a backup's
// copy and check, a restore's staging and an import give up at their next
// look and remove what they had begun; a save finishes or rolls back),
// stops the worker pool taking commands and a hosted company taking
// connections and requests, and waits for the running commands and the
// LAN requests under way (answered as they finish), interrupting the
// statement under way on the books and closing the LAN connections for the
// last quarter of `limit`. True when every command and every host thread
// ended (the pool's workers are then joined); false when one still runs:
// the states must not be destroyed.
bool end_running_commands(AppState& state, std::chrono::milliseconds limit = kCommandsEndLimit);

// end_running_commands; when a command still runs, the process leaves at
// once instead, without its destructors (which would destroy what that
// command uses under it; the books' log keeps every commit whole), with
// status 128 + `signo` (1 when no signal ended it) and a line on standard
// error. Returns only when every command ended.
void end_commands_or_leave(AppState& state, int signo);

}  // namespace qv::lib
