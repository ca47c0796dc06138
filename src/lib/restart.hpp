// The restart request: switching company (and opening an accountant's copy)
// changes the registry and then asks the window shell to start the program
// again, which opens the registry's active company. The shell installs the
// handler once at start (its exit clean-up — window state saved, the LAN host
// stopped — then the program re-executed with its own arguments); tests
// install a recorder. Thread-safe: commands ask from worker threads.
#pragma once

#include <functional>

namespace qv::lib {

using RestartHandler = std::function<void()>;

// Replaces the handler (an empty one removes it). Answers the previous one.
RestartHandler set_restart_handler(RestartHandler handler);

// Asks the installed handler to restart the program. The shell's handler
// schedules the restart on its main thread and returns; the caller's reply
// may never be delivered. Without a handler (a tool or test that installed
// none) a line on standard error says so and nothing else happens.
void request_restart();

}  // namespace qv::lib
