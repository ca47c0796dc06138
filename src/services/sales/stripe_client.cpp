/*
 * Sends authenticated requests to Stripe and turns the outcome into either parsed JSON or a
 * sentence for the user. A caller first gets the key from require_stripe_secret_key, passes it to
 * stripe_request or stripe_get, and can then pick the new object's id out of the reply with
 * stripe_object_id. Both request functions go through stripe_send, which hands the response to
 * read_stripe_response. No state is kept between calls, so the key travels as an argument each
 * time.
 */
#include "services/sales/stripe_client.hpp"

#include "json/json.hpp"
#include "repositories/settings/payment_settings_rows.hpp"
#include "services/crypto/encrypted_values.hpp"
#include "services/crypto/sealed_value.hpp"
#include "services/settings/service_addresses.hpp"
#include "util/https_client.hpp"
#include "util/unicode_space.hpp"

namespace qv::sales {

namespace {

constexpr const char* kStripeNotConfigured = "Stripe secret key is not configured. Add it under Settings → Payments.";

// Shared end of both request kinds: the caller sets method, content type and body, and the
// address, key and time-outs are added here. The connection sentence is given when https_send
// itself fails; a response it returns is judged, status included, by read_stripe_response.
std::expected<json::Value, std::string> stripe_send(util::HttpsRequest req, std::string_view secret_key,
                                                    std::string_view path) {
    req.url = settings::service_addresses().stripe_api_base + std::string(path);
    req.headers.emplace_back("Authorization", "Bearer " + std::string(secret_key));
    req.connect_timeout_ms = 15000;
    req.total_timeout_ms = 60000;
    auto resp = util::https_send(req);
    if (!resp)
        return std::unexpected("Could not reach Stripe (" + resp.error() +
                               "). Check your internet connection and try again.");
    return read_stripe_response(*resp);
}

}  // namespace

std::expected<std::string, std::string> require_stripe_secret_key(db::Database& db, const crypto::SessionKey& key) {
    auto s = repo::load_payment_settings(db);
    if (!s) return std::unexpected(format_app_error(s.error()));
    if (!s->stripe_enabled)
        return std::unexpected(std::string("Online payments are not enabled. Turn on Stripe under Settings → Payments."));
    if (!s->stripe_secret_key) return std::unexpected(std::string(kStripeNotConfigured));
    std::string opened = crypto::decrypt_field(db, key, *s->stripe_secret_key);
    if (util::trim_unicode_space(opened).empty()) return std::unexpected(std::string(kStripeNotConfigured));
    // A value that still carries the seal's prefix after decrypt_field was not opened. Stopping
    // here keeps the sealed text from being sent to Stripe as a bearer token.
    if (crypto::has_sealed_prefix(opened))
        return std::unexpected(std::string(
            "The Stripe secret key is sealed and the company's encryption password has not been entered in this run. "
            "Enter it, then try again."));
    return opened;
}

std::expected<json::Value, std::string> stripe_request(std::string_view secret_key, std::string_view path,
                                                       const StripeForm& form) {
    util::HttpsRequest req;
    req.method = "POST";
    req.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    req.body = util::form_url_encode(form);
    return stripe_send(std::move(req), secret_key, path);
}

std::expected<json::Value, std::string> stripe_get(std::string_view secret_key, std::string_view path_and_query) {
    // The query is appended to the address as given, so the caller must already have encoded any
    // value that needs it.
    return stripe_send(util::HttpsRequest{}, secret_key, path_and_query);
}

std::expected<json::Value, std::string> read_stripe_response(const util::HttpsResponse& response) {
    auto parsed = json::parse(response.body);
    if (!parsed) return std::unexpected("Unexpected Stripe response: " + parsed.error().message());
    if (response.status < 200 || response.status > 299) return std::unexpected(stripe_error_message(*parsed));
    return std::move(*parsed);
}

std::string stripe_error_message(const json::Value& reply) {
    // Types are checked along the way, so an "error" that is not an object, or a message that is
    // not a string, falls through to the general sentence.
    if (const json::Value* err = reply.find("error"); err && err->is_object())
        if (const json::Value* msg = err->find("message"); msg && msg->string_if()) return *msg->string_if();
    return "Stripe request failed";
}

std::expected<std::string, std::string> stripe_object_id(const json::Value& reply, std::string_view word) {
    if (const json::Value* id = reply.find("id"); id && id->string_if()) return *id->string_if();
    return std::unexpected("Stripe did not return a " + std::string(word) + " id");
}

}  // namespace qv::sales
