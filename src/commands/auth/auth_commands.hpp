// The app password commands: get_auth_status, unlock_app, lock_app,
// enable_app_password, disable_app_password, change_app_password. They take
// the open company's Database and the run's AppSession, always run on this
// machine, and stay callable while the program is locked (lib/lock_gate.hpp).
#pragma once

#include <optional>
#include <string>

#include "app_error.hpp"
#include "lib/command_binding.hpp"

namespace qv::commands {

// The answer of get_auth_status, keys in this order.
struct AuthStatus {
    bool is_enabled = false;
    bool is_authenticated = true;
    std::optional<std::string> hint;
};
QV_JSON_RECORD_DECLARE(AuthStatus);

// Protection on and the password given, or protection off: is_authenticated.
// A lock row that cannot be read answers as locked (is_enabled true,
// is_authenticated the run's flag, no hint), as the dispatch's gate treats it.
AuthStatus get_auth_status(db::Database& db, auth::AppSession& session);

// True when `password` is right (the run is unlocked), false when wrong.
// Protection off or no lock row: "Business rule violation: Password protection is not enabled".
Result<bool> unlock_app(db::Database& db, auth::AppSession& session, lib::Arg<"password", std::string> password);

// Locks the run again; with protection off the status still reports is_authenticated.
void lock_app(auth::AppSession& session);

// Turns protection on with a new password (at least 4 characters) and an
// optional hint; the run stays unlocked. Refused while protection is on.
Status enable_app_password(db::Database& db, auth::AppSession& session, lib::Arg<"password", std::string> password,
                           lib::Arg<"hint", std::optional<std::string>> hint);

// Turns protection off after checking `password`; clears the hash and the hint.
Status disable_app_password(db::Database& db, auth::AppSession& session, lib::Arg<"password", std::string> password);

// Replaces the password (the old one is checked first) and the hint (cleared
// when none is given); protection stays as it is.
Status change_app_password(db::Database& db, auth::AppSession& session,
                           lib::Arg<"oldPassword", std::string> old_password,
                           lib::Arg<"newPassword", std::string> new_password,
                           lib::Arg<"hint", std::optional<std::string>> hint);

void register_auth_commands(lib::CommandRegistry& registry);

}  // namespace qv::commands
