// The Web Connector's one seam to the network: post(address, action, body)
// gives the answer body or a message. The program's transport is the HTTP
// client below, on libcurl directly (small and self-contained, so it can move
// onto a shared HTTPS client later without touching the SOAP layer); tests
// may put any function in its place.
//
// The client verifies TLS peers and host names, never follows redirects (a
// 3xx is "{address} answered {status}"), gives up after 30 s connecting and
// 120 s in total, speaks only http and https, and stops reading an answer
// past 64 MiB.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qv::imports {

struct QbwcTransport {
    std::function<std::expected<std::string, std::string>(std::string_view address, std::string_view action,
                                                          std::string_view body)>
        post;
};

inline constexpr std::string_view kQbwcUserAgent = "Quorvane QuickBooks Web Connector client";
inline constexpr long kQbwcTotalTimeoutMs = 120'000;
inline constexpr long kQbwcConnectTimeoutMs = 30'000;
inline constexpr std::size_t kQbwcMaxAnswerBytes = 64u * 1024u * 1024u;

// One HTTP client shared by the sessions of one command run, one request at a
// time (a mutex serialises posts; its connection is kept between them).
class QbwcHttpClient {
public:
    struct Handle;
    explicit QbwcHttpClient(std::shared_ptr<Handle> handle) : handle_(std::move(handle)) {}

    // POST with Content-Type "text/xml; charset=utf-8" and SOAPAction "\"action\"".
    // Failures: "Couldn't reach {address}: {library's text}", "Couldn't reach
    // {address}: the answer was larger than 64 MB.", "{address} answered
    // {code} {reason}" for any status outside 200-299 and 500.
    std::expected<std::string, std::string> post(std::string_view address, std::string_view action,
                                                 std::string_view body) const;

    // A transport that posts through this client (which it keeps alive).
    QbwcTransport transport() const;

private:
    std::shared_ptr<Handle> handle_;
};

// Builds the client; `ca_file` (tests only) replaces the system's trusted
// roots. Failure: the HTTP library's description.
std::expected<QbwcHttpClient, std::string> build_qbwc_http_client(std::optional<std::string> ca_file = std::nullopt);

// The standard reason phrase of an HTTP status ("Not Found"); empty if unknown.
std::string_view qbwc_http_reason(long status);

}  // namespace qv::imports
