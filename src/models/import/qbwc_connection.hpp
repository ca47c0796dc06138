// A Web Connector connection (a row of qbwc_connections) as it crosses the
// command boundary, and the remote argument records that add and change one.
// The stored password is never written out, only whether there is one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

struct QbwcConnection {
    std::optional<std::int64_t> id;
    std::string app_name;  // from the .qwc file
    std::string app_url;   // its web service
    std::optional<std::string> app_id;
    std::optional<std::string> app_description;
    std::string username;
    std::optional<std::string> owner_id;
    std::optional<std::string> file_id;
    bool has_password = false;                    // a non-empty password is stored
    std::optional<std::int32_t> run_every_minutes;  // none: runs only on demand
    bool is_active = true;
    std::optional<std::string> last_run_at;
    std::optional<std::string> last_status;  // "ok", "nothing" or "error"
    std::optional<std::string> last_message;
    std::optional<std::string> created_at;
};
QV_JSON_RECORD_DECLARE(QbwcConnection);

// add_qbwc_connection: the whole .qwc text and its password, both required.
struct AddQbwcArgs {
    std::string content;
    std::string password;
};
QV_JSON_RECORD_DECLARE(AddQbwcArgs);

// update_qbwc_connection: an absent password keeps the stored one; an absent
// interval leaves the connection without automatic runs.
struct UpdateQbwcArgs {
    std::int64_t id = 0;  // required
    std::optional<std::string> password;
    std::optional<std::int32_t> run_every_minutes;
    bool is_active = true;  // required
};
QV_JSON_RECORD_DECLARE(UpdateQbwcArgs);

}  // namespace qv::models
