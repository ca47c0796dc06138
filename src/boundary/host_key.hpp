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

// Before values sealed in the company file are unsealed for a reply or a
// file: passes with the request's SessionKey when it holds the password (the
// host was unlocked in this run); otherwise runs `sealed_query` (a fixed
// text answering one boolean: is any such value stored sealed?) and answers
// `host_locked` naming `what` when it is, the key (empty) when none is. A
// failing query is `internal` with the database's text.
std::expected<std::unique_ptr<crypto::SessionKey>, BoundaryError> require_readable_sealed_values(
    db::Database& db, std::string_view sealed_query, std::string_view what);

// The two readability queries and the names they give the user.
inline constexpr std::string_view kSealedSsnQuery =
    "SELECT EXISTS(SELECT 1 FROM employees WHERE ssn_encrypted LIKE 'ENC:%')";
inline constexpr std::string_view kSsnSecret = "Social Security numbers";
inline constexpr std::string_view kSealedBankNumbersQuery =
    "SELECT EXISTS(SELECT 1 FROM employees\n      WHERE bank_routing_number LIKE 'ENC:%' OR bank_account_number "
    "LIKE 'ENC:%')\n   OR EXISTS(SELECT 1 FROM direct_deposit_settings WHERE offset_account LIKE 'ENC:%')";
inline constexpr std::string_view kBankNumbersSecret = "bank account numbers";

// Before a handler uses a secret the host keeps: the request's SessionKey,
// unless `stored` is sealed (its first four bytes exactly "ENC:") while the
// key holds no password: then `host_locked` naming `what`. It looks at the
// stored value, not at the encryption setting: an empty, plain or shorter
// value passes on a locked host.
std::expected<std::unique_ptr<crypto::SessionKey>, BoundaryError> require_readable_secret(
    const std::optional<std::string>& stored, std::string_view what);

}  // namespace qv::boundary
