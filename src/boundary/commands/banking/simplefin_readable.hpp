// The check before a host handler works with the stored bank-feed
// connection (the account listing and the two syncs).
#pragma once

#include <expected>
#include <memory>

#include "boundary/errors.hpp"

namespace qv::db {
class Database;
}
namespace qv::crypto {
class SessionKey;
}

namespace qv::boundary {

// Reads the connection row (a missing row or a failed read: `not_found`
// "Not found: SimpleFIN connection not found", never `host_locked`), then
// require_readable_secret on its access URL labelled "SimpleFIN connection".
// Decrypts and writes nothing; an inactive connection passes. On success the
// request's SessionKey, which the service then uses to open the URL.
std::expected<std::unique_ptr<crypto::SessionKey>, BoundaryError> require_simplefin_connection_readable(
    db::Database& db);

}  // namespace qv::boundary
