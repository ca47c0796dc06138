/*
 * Connects a company to SimpleFIN and reads its accounts. A setup token is decoded to a claim
 * address, a POST there returns the access address, and that is stored encrypted. Fetching is
 * separate: it takes the access address in plain form, touches no database and returns the parsed
 * answer. Two pure helpers turn amount texts and Unix times into values, giving none for input
 * they can't represent. Failures of the claim and the fetch come back as finished message texts.
 */
#include "services/banking/simplefin_client.hpp"

#include <charconv>
#include <cmath>
#include <ctime>
#include <vector>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "services/crypto/encrypted_values.hpp"
#include "util/base64.hpp"
#include "util/https_client.hpp"
#include "util/unicode_space.hpp"
#include "util/utf8.hpp"

namespace qv::banking {

const char* const kSimplefinSealedText =
    "The SimpleFIN access is sealed and the company's encryption password has not been entered in this run. Enter "
    "it, then try again.";

namespace {

// Both the claim and the fetch pass through this before sending, since each address carries or
// yields credentials. A loopback host is let through whatever its scheme, so a server on the same
// machine can be used without a certificate.
bool simplefin_https_or_loopback(const util::UrlParts& parts) {
    return parts.scheme == "https" || util::is_loopback_host(parts.host);
}

// Both limits are in milliseconds: 15 seconds to connect, 60 for the whole exchange. The calling
// thread waits that long at worst.
util::HttpsRequest simplefin_request(std::string method, std::string url) {
    util::HttpsRequest req;
    req.method = std::move(method);
    req.url = std::move(url);
    req.connect_timeout_ms = 15000;
    req.total_timeout_ms = 60000;
    return req;
}

}  // namespace

std::expected<void, std::string> simplefin_claim_access_url(db::Database& db, const crypto::SessionKey& key,
                                                            std::string_view setup_token) {
    const std::string_view token = util::trim_unicode_space(setup_token);
    auto bytes = util::base64_decode(token);
    if (!bytes) return std::unexpected("Validation error: Invalid setup token: " + bytes.error());
    const std::string claim_url(bytes->begin(), bytes->end());
    // The decoded bytes come from pasted text and can be anything, so they are checked as UTF-8
    // before being parsed as an address.
    if (auto bad = util::utf8_error(claim_url)) return std::unexpected("Validation error: Invalid setup token encoding: " + *bad);
    auto parts = util::parse_url(claim_url);
    if (!parts) return std::unexpected("Failed to claim token: " + parts.error());
    if (!simplefin_https_or_loopback(*parts))
        return std::unexpected(std::string("Validation error: Invalid setup token: the claim address must use https"));

    auto resp = util::https_send(simplefin_request("POST", claim_url));
    if (!resp) return std::unexpected("Failed to claim token: " + resp.error());
    if (resp->status == 403)
        return std::unexpected(std::string(
            "Token has already been claimed or is invalid. The token may have been compromised. Please generate a new "
            "token from SimpleFIN Bridge."));
    if (resp->status != 200)
        return std::unexpected("Unexpected response from SimpleFIN (status " + std::to_string(resp->status) + ")");
    const std::string text = util::utf8_lossy(resp->body);
    const std::string access_url(util::trim_unicode_space(text));
    if (access_url.empty()) return std::unexpected(std::string("Received empty access URL"));
    // Only the encrypted form is handed to the UPDATE below; the plain access address stays in
    // this call's memory.
    auto sealed = crypto::encrypt_field(db, key, access_url);
    if (!sealed) return std::unexpected(format_app_error(sealed.error()));
    // Locked only now, so the network exchange above doesn't keep other users of the connection
    // waiting. The statement updates row 1 and inserts nothing, so that row has to exist
    // beforehand.
    auto guard = db::lock_connection(db);
    auto w = guard->execute(
        "UPDATE simplefin_connection SET access_url = ?1, is_active = 1, updated_at = datetime('now') WHERE id = 1",
        *sealed);
    if (!w) return std::unexpected(format_app_error(AppError::from_sqlite(w.error())));
    return {};
}

std::expected<models::SimplefinAccountSet, std::string> simplefin_fetch_accounts(std::optional<std::int64_t> start_date,
                                                                                std::optional<std::int64_t> end_date,
                                                                                std::string_view access_url) {
    auto parts = util::parse_url(access_url);
    if (!parts) return std::unexpected("Invalid access URL: " + parts.error());
    if (!simplefin_https_or_loopback(*parts))
        return std::unexpected(std::string("Invalid access URL: the address must use https"));
    std::string url = parts->without_credentials;
    while (!url.empty() && url.back() == '/') url.pop_back();
    url += "/accounts";
    std::vector<std::pair<std::string, std::string>> query;
    if (start_date) query.emplace_back("start-date", std::to_string(*start_date));
    if (end_date) query.emplace_back("end-date", std::to_string(*end_date));
    if (!query.empty()) url += "?" + util::form_url_encode(query);

    auto req = simplefin_request("GET", std::move(url));
    const std::string credentials = parts->user + ":" + parts->password;
    req.headers.emplace_back(
        "Authorization",
        "Basic " + util::base64_encode(std::span(reinterpret_cast<const std::uint8_t*>(credentials.data()),
                                                 credentials.size())));
    auto resp = util::https_send(req);
    if (!resp) return std::unexpected("Failed to fetch accounts: " + resp.error());
    if (resp->status == 402)
        return std::unexpected(
            std::string("SimpleFIN subscription payment required. Please check your SimpleFIN Bridge account."));
    if (resp->status == 403)
        return std::unexpected(std::string(
            "SimpleFIN access denied. Your access credentials may have expired. Please reconnect your SimpleFIN "
            "account."));
    if (resp->status != 200)
        return std::unexpected("SimpleFIN returned an error (status " + std::to_string(resp->status) + ")");
    auto set = json::read_text<models::SimplefinAccountSet>(resp->body);
    if (!set) return std::unexpected("Failed to parse response: " + set.error().message());
    return std::move(*set);
}

// Reads a plain decimal, independent of the locale. ".5", "5." and "+12.30" are read; "1e5",
// "1,000", " 5" and an empty text give none.
std::optional<double> simplefin_decimal(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    bool digit = false;
    // from_chars would also take "inf" and "nan", so the characters are checked first. A text
    // without a digit, such as "-.", is refused after the loop.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch >= '0' && ch <= '9') digit = true;
        else if (!(ch == '.' || (ch == '-' && i == 0))) return std::nullopt;
    }
    if (!digit) return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
    // "1.2.3" passes the character check, but parsing stops at the second point, so the end test
    // refuses it. A number too large for a double fails through ec.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The calendar day in UTC, whatever the machine's time zone: 86399 gives "1970-01-01", 86400 gives
// "1970-01-02" and -1 gives "1969-12-31". The range check keeps the year to four digits, so the
// texts sort in date order.
std::optional<std::string> simplefin_utc_date(std::int64_t unix_seconds) {
    // Years 0..9999 in Unix seconds.
    if (unix_seconds < -62167219200LL || unix_seconds > 253402300799LL) return std::nullopt;
    const std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm tm{};
    if (!gmtime_r(&t, &tm)) return std::nullopt;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return std::string(buf);
}

}  // namespace qv::banking
