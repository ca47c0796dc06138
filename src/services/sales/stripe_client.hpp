// The exchange with the card-payment service (Stripe API, version 1): the
// secret key from the payment settings, form-encoded requests with the key as
// a bearer token, and the reading of its JSON replies. Every failure is a
// plain sentence for the user. Requests wait on the network without holding
// the company's lock; each has a 15 s connect and a 60 s total time-out.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/value.hpp"

namespace qv::db {
class Database;
}
namespace qv::crypto {
class SessionKey;
}
namespace qv::util {
struct HttpsResponse;
}

namespace qv::sales {

using StripeForm = std::vector<std::pair<std::string, std::string>>;

// The opened secret key (untrimmed). Refusals, in order: the settings' read
// failure (its display text); "Online payments are not enabled. Turn on Stripe
// under Settings → Payments."; no key, or one that is white space once opened:
// "Stripe secret key is not configured. Add it under Settings → Payments.";
// a key still sealed (encryption on, no password held or a wrong one): "The
// Stripe secret key is sealed and the company's encryption password has not
// been entered in this run. Enter it, then try again."
std::expected<std::string, std::string> require_stripe_secret_key(db::Database& db, const crypto::SessionKey& key);

// POST {base}{path} with `form` encoded as application/x-www-form-urlencoded.
std::expected<json::Value, std::string> stripe_request(std::string_view secret_key, std::string_view path,
                                                       const StripeForm& form);
// GET {base}{path_and_query}, no body.
std::expected<json::Value, std::string> stripe_get(std::string_view secret_key, std::string_view path_and_query);

// The reply's JSON when the status is 2xx. The body is parsed first, so a
// page that is not JSON gives "Unexpected Stripe response: {parser text}"
// whatever its status; another status gives stripe_error_message.
std::expected<json::Value, std::string> read_stripe_response(const util::HttpsResponse& response);

// error.message when it is a string (as sent, even empty), else "Stripe
// request failed".
std::string stripe_error_message(const json::Value& reply);

// The reply's "id" string, else "Stripe did not return a {word} id".
std::expected<std::string, std::string> stripe_object_id(const json::Value& reply, std::string_view word);

}  // namespace qv::sales
