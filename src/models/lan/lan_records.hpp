// What the host's user administration lists: company users with their area
// grants, paired devices and access-log entries. None of them carries a
// secret: no password hash, no device token hash.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/lan/user_admin_args.hpp"

namespace qv::models {

// A user as listed for an administrator. `grants` are in area-text order
// ("banking", "books", "payroll", "purchasing", "sales"); empty when none.
struct CompanyUser {
    std::int64_t id = 0;
    std::string login;
    std::string display_name;
    bool is_admin = false;
    bool is_active = false;
    std::vector<GrantRecord> grants;
    bool operator==(const CompanyUser&) const = default;
};
QV_JSON_RECORD_DECLARE(CompanyUser);

// One paired computer, newest first in the list.
struct PairedDevice {
    std::int64_t id = 0;
    std::string device_name;
    bool revoked = false;
    std::optional<std::string> created_at;
    std::optional<std::string> last_seen_at;
};
QV_JSON_RECORD_DECLARE(PairedDevice);

// One pairing or sign-in event; the event word is carried unchecked.
struct AccessLogEntry {
    std::int64_t id = 0;
    std::string at;
    std::string event;
    std::optional<std::string> login;
    std::optional<std::string> display_name;
    std::optional<std::string> device_name;
    std::optional<std::string> address;
    std::optional<std::string> detail;
};
QV_JSON_RECORD_DECLARE(AccessLogEntry);

// acquire_lease, renew_lease, release_lease: the record to hold.
struct LeaseArgs {
    std::string table;    // required
    std::int64_t id = 0;  // required; not checked against the database
};
QV_JSON_RECORD_DECLARE(LeaseArgs);

// catch_up: the highest notice number the client has seen.
struct CatchUpArgs {
    std::uint64_t seen = 0;  // defaulted
};
QV_JSON_RECORD_DECLARE(CatchUpArgs);

}  // namespace qv::models
