// The e-mail settings as the LAN host's e-mail handlers use them: opened for
// a send on the host, masked for every reply to a remote client.
#pragma once

#include <expected>
#include <string>
#include <utility>

#include "boundary/errors.hpp"
#include "json/value.hpp"
#include "models/email/email_settings.hpp"

namespace qv::db {
class Database;
}

namespace qv::boundary {

// The stored settings with the password opened by the key of this session
// thread. A sealed password while the host holds no key: `host_locked`
// ("… the mail password it keeps can't be read …"). A failure to read the
// settings: the remote error of its service error (`internal`).
std::expected<models::EmailSettings, BoundaryError> load_email_settings_for_host(db::Database& db);

// The settings as a JSON object of their twelve keys, in record order, the
// password masked first (repo::mask_smtp_password).
json::Value email_settings_json(const models::EmailSettings& settings);

// A failure text (the host could not read the company's encryption settings
// before sealing a new password) as the remote error `internal`.
template <class T>
std::expected<T, BoundaryError> internal_error_from_text(std::expected<T, std::string> r) {
    if (r) {
        if constexpr (std::is_void_v<T>) return {};
        else return std::move(*r);
    }
    return std::unexpected(boundary_error(std::string(codes::kInternal), std::move(r.error())));
}

}  // namespace qv::boundary
