// The one HTTPS client of the program (libcurl): every request to an outside
// service (the card-payment service, the bank-feed bridge, the update server)
// goes through https_send. Each call is its own exchange: no connection,
// cookie or credential survives it.
//
// Trust: the system's certificate store, or, in tests only, the one file set
// with set_https_test_trust_file (a CA the test made). Redirects are followed
// (at most 5) only to the scheme of the request, so an https request never
// lands on plain http. Header values are never logged.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::util {

struct HttpsRequest {
    std::string method = "GET";  // "GET" or "POST"
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;  // name, value
    std::optional<std::string> body;                           // none: no body (a POST sends an empty one)
    std::int64_t connect_timeout_ms = 15000;                   // reaching the server, TLS included
    std::int64_t total_timeout_ms = 60000;                     // the whole exchange
};

struct HttpsResponse {
    long status = 0;
    std::string body;  // the bytes as received
};

// Sends one request and waits for the final answer. No answer at all (an
// address that cannot be parsed, a refused connection, TLS, a time-out) is
// the client's own one-line text, e.g. "Timeout was reached".
std::expected<HttpsResponse, std::string> https_send(const HttpsRequest& request);

// The application/x-www-form-urlencoded serializer of the WHATWG URL
// standard: name=value pairs joined by "&", space as "+", every byte other
// than ASCII letters, digits and "*-._" percent-encoded in upper case.
std::string form_url_encode(const std::vector<std::pair<std::string, std::string>>& pairs);

// The parts of an absolute URL that callers check before sending anything.
struct UrlParts {
    std::string scheme;    // lower case
    std::string host;      // as written, without brackets
    std::string user;      // as written (not percent-decoded)
    std::string password;  // as written; empty when none
    bool has_user = false;
    // The URL without its user information, exactly as written otherwise.
    std::string without_credentials;
};

// None when `url` is not an absolute URL with an authority; the text is the
// parser's reason.
std::expected<UrlParts, std::string> parse_url(std::string_view url);

// True for 127.0.0.0/8, "::1" and "localhost".
bool is_loopback_host(std::string_view host);

// Test-only trust hook: from now on (process-wide) every request trusts
// exactly the PEM certificates in `pem_file` instead of the system store;
// none returns to the system store.
void set_https_test_trust_file(std::optional<std::string> pem_file);

// A deadline over every request this thread sends while the scope lives:
// each request's connect and total time-outs are cut to the time left (at
// least 1 ms), and a request started after the deadline, or after a request
// of the scope ran out of its time, is not sent (it fails with "Timeout was
// reached"). reached() tells whether a request of the scope
// failed because the deadline ran out. Scopes nest; the inner one rules
// until it ends. Per thread, no lock.
class HttpsDeadlineScope {
public:
    explicit HttpsDeadlineScope(std::chrono::steady_clock::time_point deadline);
    ~HttpsDeadlineScope();
    HttpsDeadlineScope(const HttpsDeadlineScope&) = delete;
    HttpsDeadlineScope& operator=(const HttpsDeadlineScope&) = delete;
    bool reached() const { return reached_; }

private:
    friend struct HttpsDeadlineAccess;
    std::chrono::steady_clock::time_point deadline_;
    bool reached_ = false;
    HttpsDeadlineScope* previous_ = nullptr;
};

}  // namespace qv::util
