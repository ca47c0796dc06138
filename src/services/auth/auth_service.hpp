// The app password: the stored lock row (auth_settings row 1: password_hash,
// is_enabled, hint) and the run's unlocked flag (auth::AppSession).
//
// Lock order: the connection lock first, then the flag (an atomic, so the
// flag never waits). Verification runs under the connection lock; hashing a
// new password runs outside it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app_error.hpp"

namespace qv::db {
class Database;
}

namespace qv::auth {

class AppSession;

// What auth_settings row 1 says. `enabled` is true when is_enabled holds 1.
struct LockRow {
    bool enabled = false;
    std::optional<std::string> hint;
};

// Reads row 1 under the connection lock. A missing row is the not-found kind
// "Auth settings not found"; an is_enabled other than 0 or 1 is the database
// kind "Auth settings hold an unknown lock state ({n})"; other failures are
// the database's (AppError::from_sqlite). Callers that gate on the lock treat
// every failure as locked.
Result<LockRow> read_lock_row(db::Database& db);

// Checks `password` against the stored hash, under the connection lock.
//   no row / unreadable row       not found  "Auth settings not found"
//   no hash stored (NULL or "")   not found  "No password set"
//   stored text is no PHC string  plain      "Hash parse error: {reason}"
//   mismatch, or a hash the Argon2 verifier cannot use
//                                 validation "Incorrect password"
Status verify_app_password(db::Database& db, std::string_view password);

// The PHC string of a new app password; plain "Hash error: {reason}" on failure.
Result<std::string> hash_app_password(std::string_view password);

// Stores whether the app password was given in this run.
void set_app_unlocked(auth::AppSession& session, bool unlocked);

// Fewer than 4 characters (Unicode scalar values of the UTF-8 text):
// validation "Password must be at least 4 characters".
Status check_new_password(std::string_view password);

}  // namespace qv::auth
