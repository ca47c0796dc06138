// The program's side of the SimpleFIN bridge: claiming a setup token (which
// yields the access URL, stored sealed) and fetching the accounts with their
// transactions through that URL. Bank credentials travel only over https (a
// loopback host excepted, for local stand-ins). Requests wait on the network
// without the company's lock, with a 15 s connect and a 60 s total time-out.
// Failures are sentences for the user, validation ones with their prefix.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "models/banking/simplefin_feed.hpp"

namespace qv::db {
class Database;
}
namespace qv::crypto {
class SessionKey;
}

namespace qv::banking {

// The refusal when the stored access URL cannot be opened in this run.
extern const char* const kSimplefinSealedText;

// Trims the token, decodes it (strict padded Base64, then UTF-8) into the
// claim address, POSTs to it without a body and stores the trimmed reply,
// sealed, as the connection's access URL (is_active 1). Texts: "Validation
// error: Invalid setup token: {reason}", "Validation error: Invalid setup
// token encoding: {reason}", "Validation error: Invalid setup token: the
// claim address must use https", "Failed to claim token: {reason}", "Received
// empty access URL", the 403 and other-status texts, and encrypt_field's or
// the database's error text. Nothing is stored on any failure.
std::expected<void, std::string> simplefin_claim_access_url(db::Database& db, const crypto::SessionKey& key,
                                                            std::string_view setup_token);

// GET {access URL without credentials, trailing "/" removed}/accounts with
// Basic credentials as written in the URL and the optional "start-date" and
// "end-date" (Unix seconds). Writes nothing.
std::expected<models::SimplefinAccountSet, std::string> simplefin_fetch_accounts(std::optional<std::int64_t> start_date,
                                                                                std::optional<std::int64_t> end_date,
                                                                                std::string_view access_url);

// A finite decimal number written as [+|-]digits[.digits] (or .digits);
// none for anything else ("abc", "1e5", "inf", "").
std::optional<double> simplefin_decimal(std::string_view text);

// The UTC calendar date of Unix seconds as "%Y-%m-%d"; none outside the
// years 0..9999.
std::optional<std::string> simplefin_utc_date(std::int64_t unix_seconds);

}  // namespace qv::banking
