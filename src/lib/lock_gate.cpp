/*
 * Decides before a command runs whether the app password still bars it. The checks go from the
 * cheapest to the dearest, so the books are read just while this run is not unlocked, and a
 * failure to read them refuses the command.
 */
#include "lib/lock_gate.hpp"

#include <algorithm>
#include <array>

#include "lib/app_state.hpp"
#include "lib/command_binding.hpp"
#include "services/auth/auth_service.hpp"

namespace qv::lib {

namespace {

constexpr std::array<std::string_view, 6> kOpenWhileLocked{
    "get_auth_status",      "unlock_app",           "lock_app",
    "enable_app_password",  "disable_app_password", "change_app_password",
};

std::string unreadable(std::string_view why) {
    return "Quorvane stays locked because its app password settings could not be read: " + std::string(why);
}

}  // namespace

bool runs_while_locked(std::string_view command) {
    return std::find(kOpenWhileLocked.begin(), kOpenWhileLocked.end(), command) != kOpenWhileLocked.end();
}

std::optional<std::string> lock_gate_refusal(AppState& state, std::string_view command) {
    // The exempt names pass before the books are looked at; otherwise unreadable settings would
    // refuse unlock_app too.
    if (runs_while_locked(command) || state.app_session.unlocked()) return std::nullopt;
    if (!state.database) return unreadable(kDatabaseNotOpen);
    auto row = auth::read_lock_row(*state.database);
    if (!row) return unreadable(format_app_error(row.error()));
    if (row->enabled) return std::string(kLockedText);
    return std::nullopt;
}

}  // namespace qv::lib
