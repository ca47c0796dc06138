// The entry point of the front end's named commands. The window shell's bridge
// and headless callers (tests, tools) both come through here.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qv::lib {

class AppState;  // the managed states (database, session, host, client, folders)

// How a call ends: `ok` with the reply as JSON text, or not ok with the error
// text that the front end shows unchanged.
struct CommandReply {
    bool ok = false;
    std::string body;
};

using ReplySink = std::function<void(CommandReply)>;

// Runs command `name` with `args_json` (the JSON text of an object of
// camelCase keys). A synchronous command settles `settle` before dispatch
// returns; an asynchronous one is spawned on the worker pool and settles later,
// through the main-thread poster when one is installed (see runtime.hpp).
// An unknown name (or a listed name whose body is not built) settles with
// "Command {name} not found". While the app password locks the program, the
// other commands are refused before their body runs (lib/lock_gate.hpp); so
// are those that read or write company data while this computer is cut off
// from the host it worked in (lib/cut_off_gate.hpp). A call that comes while
// the start has not finished (the state's start gate is closed) waits until
// it has, then runs (lib/start_gate.hpp).
void dispatch_command(AppState& state, std::string_view name, std::string_view args_json, ReplySink settle);

}  // namespace qv::lib
