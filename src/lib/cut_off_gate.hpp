// The dispatch's gate while this computer is cut off from the host it worked
// in: its session ended by itself (the host stopped answering, did not answer
// in time, or ended this machine's access) and neither a sign-in nor a
// disconnect came since. Every front-end command that would read or write
// company data is then refused with net::cut_off_refusal's words, so this
// computer's own books are never shown or changed in the host's place; a
// disconnect (this computer's own company opened on purpose) or a new sign-in
// lifts it. These run whatever the connection:
//   the client commands (sign in, disconnect, status, pairing, the relay),
//   the app password's commands, the file dialogs and printing, opening and
//   writing files the person chose, and the update check.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::lib {

class AppState;

// True for the commands that run while this computer is cut off.
bool runs_while_cut_off(std::string_view command);

// None when `command` may run now; otherwise the refusal's words.
std::optional<std::string> cut_off_gate_refusal(AppState& state, std::string_view command);

}  // namespace qv::lib
