// The app password's gate in the dispatch. While an app password is set and
// has not been given in this run, every front-end command is refused except
// the app-password commands themselves, which the lock screen needs:
//   get_auth_status, unlock_app, lock_app, enable_app_password,
//   disable_app_password, change_app_password
// (the last two check the password before they change anything). A lock row
// that cannot be read, or no open database, keeps the program locked.
//
// The gate reads auth_settings row 1 under the connection lock whenever the
// run is not unlocked; once the password has been given it only reads the
// run's flag.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::lib {

class AppState;

// The refusal while locked.
inline constexpr std::string_view kLockedText =
    "Quorvane is locked. Enter the app password on the lock screen to continue.";

// True for the commands that run while the program is locked.
bool runs_while_locked(std::string_view command);

// None when `command` may run now; otherwise the text it is refused with:
// kLockedText, or "Quorvane stays locked because its app password settings
// could not be read: {error}".
std::optional<std::string> lock_gate_refusal(AppState& state, std::string_view command);

}  // namespace qv::lib
