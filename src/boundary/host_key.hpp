// The host data key check of remote handlers that seal or read a secret.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "boundary/errors.hpp"

namespace qv::db {
class Database;
}
namespace qv::crypto {
class SessionKey;
}

namespace qv::boundary {

// The request's SessionKey (crypto::session_data_key). When the company's
// encryption is on and the key holds no password: `host_locked` naming
// `what` ("Stripe key", "bank account numbers"). Encryption off: the key,
// whatever it holds.
std::expected<std::unique_ptr<crypto::SessionKey>, BoundaryError> require_host_data_key(db::Database& db,
                                                                                       std::string_view what);

// Before a handler uses a secret the host keeps: the request's SessionKey,
// unless `stored` is sealed (its first four bytes exactly "ENC:") while the
// key holds no password: then `host_locked` naming `what`. It looks at the
// stored value, not at the encryption setting: an empty, plain or shorter
// value passes on a locked host.
std::expected<std::unique_ptr<crypto::SessionKey>, BoundaryError> require_readable_secret(
    const std::optional<std::string>& stored, std::string_view what);

}  // namespace qv::boundary
