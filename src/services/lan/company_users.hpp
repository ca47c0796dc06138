// The company's users who may sign in to the host from other machines, and
// their area grants. Used by the host's remote administration commands and by
// the host machine's own user screens; both call these services.
//
// Passwords are hashed (Argon2id, the program's one PHC form, see
// services/auth/password_hash.hpp) before the connection lock is taken and
// are never stored, logged or returned in the clear. add_user and
// replace_user_grants run their statements in one transaction: a failing
// statement leaves no half-created user and no half-rewritten grants. A
// grants list naming one area twice is refused before anything is written
// ("The area '{area}' is listed twice. ..."). A change of a user id no user
// has (grants, the active flag, the password) is NotFound "User {id} not
// found" and writes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/lan/lan_records.hpp"

namespace qv::db {
class Database;
}

namespace qv::lan {

// The area's index (sales 0, purchasing 1, banking 2, payroll 3, books 4) by
// exact, case-sensitive comparison without trimming; none for any other text.
std::optional<int> parse_area(std::string_view text);

// The PHC string of `password`; a library failure is the plain-message kind
// "Could not hash the password: {error}".
Result<std::string> hash_user_password(std::string_view password);

// Validation refusals, first failure wins:
//   login or display name empty after Unicode trimming
//       "A user needs both a sign-in name and a display name."
//   password under 8 characters (code points; never trimmed)
//       "The password must be at least 8 characters."
//   a grant area parse_area does not know, in list order
//       "'{area}' is not an area Quorvane has."
//   another login equal ignoring ASCII case
//       "The sign-in name '{login}' is already used." (the trimmed login)
// The user is stored active with the trimmed names; returns the new id.
Result<std::int64_t> add_user(db::Database& db, std::string_view login, std::string_view display_name,
                              std::string_view password, bool is_admin,
                              const std::vector<models::GrantRecord>& grants);

// Replaces the administrator flag and the whole grants list of `user_id`.
Status replace_user_grants(db::Database& db, std::int64_t user_id, bool is_admin,
                           const std::vector<models::GrantRecord>& grants);

Status set_user_active_flag(db::Database& db, std::int64_t user_id, bool is_active);

// The 8-character rule of add_user, then the new hash.
Status set_user_password(db::Database& db, std::int64_t user_id, std::string_view new_password);

// Every user, inactive ones too, by display_name in byte order, each with
// its grants in area-text order.
Result<std::vector<models::CompanyUser>> list_users_with_grants(db::Database& db);

}  // namespace qv::lan
