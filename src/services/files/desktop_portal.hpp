// The client of the XDG Desktop Portal on the D-Bus session bus (service
// "org.freedesktop.portal.Desktop", object "/org/freedesktop/portal/desktop"):
// one request at a time per call, answered through its own request object's
// "Response" signal (interface "org.freedesktop.portal.Request").
//
// One connection to the session bus per process, opened on first use and
// kept; it is opened afresh only when the session bus address changes or the
// bus dropped it. Calls may come from any thread; each waits on a main
// context of its own, never on the program's main loop.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _GVariant GVariant;

namespace qv::files {

// The parent window identifier of a portal request: "x11:0x" and the window's
// X11 id in lower-case hexadecimal; "" without one (Wayland, no window).
std::string portal_parent_window(std::optional<std::uint64_t> x11_id);

// A fresh random handle token: "qv" and 16 hexadecimal digits.
std::string portal_handle_token();

// The answer of a request: the response code (0 done, 1 cancelled, 2 ended
// otherwise) and the results dictionary (a floating-free GVariant of type
// a{sv}, owned here).
struct PortalResponse {
    std::uint32_t code = 2;
    GVariant* results = nullptr;
    PortalResponse() = default;
    PortalResponse(PortalResponse&& o) noexcept : code(o.code), results(o.results) { o.results = nullptr; }
    PortalResponse& operator=(PortalResponse&&) = delete;
    ~PortalResponse();
};

// Calls `method` of `interface` with `parameters` (a floating GVariant tuple
// whose options dictionary already holds "handle_token" = `token`; consumed),
// passing `fd` as the one descriptor when it is not negative, and waits
// without a time-out for the request's Response. The failure's text
// otherwise (no bus, no portal, a refused call, an unreadable answer).
std::expected<PortalResponse, std::string> portal_request(std::string_view interface, std::string_view method,
                                                          GVariant* parameters, const std::string& token,
                                                          int fd = -1);

// Whether the portal service answers on the session bus within `limit`
// (activating it when it can be); the failure's text otherwise.
std::expected<void, std::string> portal_reachable(std::chrono::milliseconds limit);

// A file URI as a local path: only "file:" URIs whose host is absent or
// "localhost", percent-decoded, invalid UTF-8 replaced by U+FFFD; none for
// any other URI.
std::optional<std::string> file_uri_to_path(std::string_view uri);

}  // namespace qv::files
