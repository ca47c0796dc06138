// Argument records of the LAN host's administration commands: users of the
// shared books, their area grants, and maintenance mode. Reading checks only
// JSON types: whether the user exists, an area name is known or a password is
// strong enough is the handler's and the service's to refuse.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// One area right of a user: the area's name ("sales", "purchasing",
// "banking", "payroll", "books") and the two rights. All three required.
struct GrantRecord {
    std::string area;
    bool can_read = false;
    bool can_write = false;
    bool operator==(const GrantRecord&) const = default;
};
QV_JSON_RECORD_DECLARE(GrantRecord);

// create_user.
struct CreateUserArgs {
    std::string login;                // required
    std::string display_name;         // required
    std::string password;             // required
    bool is_admin = false;            // defaulted
    std::vector<GrantRecord> grants;  // defaulted: no rights
};
QV_JSON_RECORD_DECLARE(CreateUserArgs);

// set_user_grants: replaces the administrator flag and the grants.
struct SetGrantsArgs {
    std::int64_t user_id = 0;         // required
    bool is_admin = false;            // defaulted
    std::vector<GrantRecord> grants;  // defaulted: no rights
};
QV_JSON_RECORD_DECLARE(SetGrantsArgs);

// set_user_active.
struct SetActiveArgs {
    std::int64_t user_id = 0;  // required
    bool is_active = false;    // required
};
QV_JSON_RECORD_DECLARE(SetActiveArgs);

// change_user_password (by an administrator).
struct ChangePasswordArgs {
    std::int64_t user_id = 0;  // required
    std::string new_password;  // required; null refused
};
QV_JSON_RECORD_DECLARE(ChangePasswordArgs);

// enter_maintenance: without force the handler refuses while others edit.
struct EnterMaintenanceArgs {
    bool force = false;  // defaulted; null refused
};
QV_JSON_RECORD_DECLARE(EnterMaintenanceArgs);

}  // namespace qv::models
