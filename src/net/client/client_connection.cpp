/*
 * Opens a connection to a host and holds the signed-in session built on it. An address is split
 * and checked, resolved, connected within a time limit, taken through the TLS handshake and
 * compared with the expected certificate fingerprint before the stream is handed out. Reading the
 * greeting and wording frame failures then work on that stream. A session owns its stream under
 * one mutex, and an empty stream pointer means closed. Its request ids start from a counter shared
 * by the whole process.
 */
#include "net/client/client_connection.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "json/json.hpp"
#include "net/identity.hpp"
#include "net/link_words.hpp"
#include "net/tls_stream.hpp"

namespace qv::net {

namespace {

// Brackets are not understood by inet_pton, so "[::1]" is no literal here, and as it is no DNS
// name either, connect_to_host refuses it.
bool is_ip_literal(const std::string& host) {
    in_addr a4{};
    in6_addr a6{};
    return inet_pton(AF_INET, host.c_str(), &a4) == 1 || inet_pton(AF_INET6, host.c_str(), &a6) == 1;
}

// A DNS name as TLS server names allow: dot-separated labels of letters,
// digits and hyphens, 1-63 characters each (no hyphen at either end), 253 in all.
bool is_dns_name(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    // One closing dot is allowed, as in "host.example."; a lone "." becomes empty and fails as an
    // empty label.
    if (host.back() == '.') host.remove_suffix(1);
    std::size_t start = 0;
    // The comparison includes the end so that an empty last label is seen: "a.." loses one dot,
    // and the second round starts at 2 of 2 and refuses it.
    while (start <= host.size()) {
        const std::size_t dot = host.find('.', start);
        const std::string_view label = host.substr(start, dot == std::string_view::npos ? host.npos : dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label) {
            // An underscore passes as well, so a machine named "front_desk" can be used.
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '_';
            if (!ok) return false;
        }
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return true;
}

// Connects `fd` to `addr` within `limit` on the monotonic clock; the error text or nothing.
std::optional<std::string> connect_within(int fd, const sockaddr* addr, socklen_t len, std::chrono::milliseconds limit) {
    prepare_stream_socket(fd);  // non-blocking from here on
    if (::connect(fd, addr, len) == 0) return std::nullopt;
    // An interrupted connect goes on in the background just like one in progress, so both wait for
    // the socket below instead of calling connect again.
    if (errno != EINPROGRESS && errno != EINTR) return socket_error_words(errno);
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Rounded up, so that 0.4 ms left still polls for 1 ms and is not taken for a time-out.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::string(link_fault_clause(LinkFault::TimedOut));
        pollfd p{fd, POLLOUT, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return socket_error_words(errno);
        if (n == 0) continue;  // the loop's check reports the time-out
        // Writable means only that the attempt is over; SO_ERROR tells whether it succeeded, with
        // 0 for connected.
        int err = 0;
        socklen_t el = sizeof err;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &el) != 0) return socket_error_words(errno);
        if (err != 0) return socket_error_words(err);
        return std::nullopt;
    }
}

}  // namespace

std::expected<HostConnection, std::string> connect_to_host(std::string_view address,
                                                           const std::optional<std::string>& expected_fingerprint,
                                                           const ClientTimeouts& timeouts) {
    ensure_tls_ready();
    auto config = make_client_tls();
    if (!config) return std::unexpected(config.error());

    // Split at the last colon, so "::1:46600" gives the host "::1" and the port "46600".
    const std::size_t colon = address.rfind(':');
    const std::string host(colon == std::string_view::npos ? address : address.substr(0, colon));
    const bool ip_literal = is_ip_literal(host);
    if (!ip_literal && !is_dns_name(host))
        return std::unexpected("'" + host + "' cannot be used by the TLS layer as a server name.");

    const std::string text(address);
    // The host was checked first, so a bad host without a port is reported as a bad server name,
    // not as a bad address.
    if (colon == std::string_view::npos || colon + 1 == address.size())
        return std::unexpected("'" + text + "' is not an address this machine can look up: invalid socket address");
    const std::string port_text(address.substr(colon + 1));
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    // The port must be digits; a service name such as "http" fails instead of being looked up.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const int gai = ::getaddrinfo(host.c_str(), port_text.c_str(), &hints, &found);
    if (gai != 0) {
        const std::string why = gai == EAI_SYSTEM ? socket_error_words(errno) : std::string(gai_strerror(gai));
        return std::unexpected("'" + text + "' is not an address this machine can look up: " + why);
    }
    if (!found) return std::unexpected("'" + text + "' did not resolve to anything.");
    // Only the first address found is tried. It is copied because freeing the list would leave a
    // pointer into it dangling.
    sockaddr_storage target{};
    const socklen_t target_len = found->ai_addrlen;
    std::memcpy(&target, found->ai_addr, found->ai_addrlen);
    const int family = found->ai_family;
    ::freeaddrinfo(found);
    // The port as a number, for the error words; both address families store it in network byte
    // order.
    const std::uint16_t port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&target)->sin6_port
                                                        : reinterpret_cast<sockaddr_in*>(&target)->sin_port);

    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(cannot_reach_words(address, socket_error_words(errno), port));
    // The source address is IPv4 only, so it is ignored when the host resolved to IPv6.
    if (timeouts.source_ip && family == AF_INET) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        if (inet_pton(AF_INET, timeouts.source_ip->c_str(), &local.sin_addr) != 1 ||
            ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            // Kept before close, which may overwrite errno.
            const int e = errno;
            ::close(fd);
            return std::unexpected(cannot_reach_words(address, socket_error_words(e), port));
        }
    }
    if (auto e = connect_within(fd, reinterpret_cast<sockaddr*>(&target), target_len, timeouts.connect)) {
        ::close(fd);
        return std::unexpected(cannot_reach_words(address, *e, port));
    }
    auto stream = std::make_unique<TlsStream>(fd, std::move(*config));  // owns the socket now
    if (!stream->usable()) return std::unexpected(std::string("could not create the TLS connection"));
    // Set before the handshake, so a host that accepts the connection and then says nothing cannot
    // hold the caller for good.
    stream->set_read_timeout(timeouts.handshake_io);
    stream->set_write_timeout(timeouts.handshake_io);
    std::string error;
    // An IP address is not a valid TLS server name, so none is given for a literal.
    if (!stream->connect_handshake(ip_literal ? std::nullopt : std::optional<std::string>(host), error))
        return std::unexpected(handshake_failed_words(address, stream->last_fault(), error));
    HostConnection out;
    out.cert_der = stream->peer_certificate_der();
    if (out.cert_der.empty()) return std::unexpected(std::string("the host presented no certificate"));
    out.fingerprint = format_host_fingerprint(out.cert_der);
    // A mismatch returns before the stream reaches the caller, so no password or token is written
    // to a host with another certificate.
    if (expected_fingerprint && *expected_fingerprint != out.fingerprint) {
        return std::unexpected("This is not the host this machine was paired with. Expected certificate " +
                               *expected_fingerprint + ", got " + out.fingerprint +
                               ". If the host was rebuilt, pair this machine again.");
    }
    out.stream = std::move(stream);
    return out;
}

std::expected<boundary::HostGreeting, std::string> read_host_greeting(TlsStream& stream) {
    std::string body;
    if (auto e = boundary::read_frame(stream, body)) return std::unexpected(greeting_failed_words(*e, stream));
    auto greeting = json::read_text_unique_keys<boundary::HostGreeting>(body);
    if (!greeting) return std::unexpected("unreadable reply from the host: " + greeting.error().message());
    return std::move(*greeting);
}

// No value means that the connection itself is not to blame, and callers then show the frame's own
// text.
std::optional<LinkFault> frame_fault(const boundary::FrameError& e, const TlsStream& stream) {
    if (e.kind == boundary::FrameError::Kind::TooLarge) return std::nullopt;
    if (e.kind == boundary::FrameError::Kind::Closed) return LinkFault::Ended;
    return stream.last_fault().value_or(LinkFault::Ended);
}

std::string greeting_failed_words(const boundary::FrameError& e, const TlsStream& stream) {
    const auto fault = frame_fault(e, stream);
    // Calls the overload that takes a fault and a text, not itself; the text is filled only when
    // there is no fault.
    return greeting_failed_words(fault, fault ? std::string() : boundary::frame_error_text(e));
}

namespace {

// Request ids go on across sessions and starts of the program: the host
// keeps the answers of a sign-in for a while after its connection ended, and
// a new request must never be taken for one it has answered. Milliseconds
// since 1970 times 1024 (about 2^51 today), and always above the last given.
std::uint64_t first_request_id() {
    static std::mutex mutex;
    static std::uint64_t last = 0;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    std::lock_guard lock(mutex);
    // A clock set before 1970 counts as 0, since a negative number would turn into a huge unsigned
    // one.
    const std::uint64_t now = static_cast<std::uint64_t>(ms > 0 ? ms : 0) * 1024;
    // Two sessions begun in the same millisecond, or after the clock was set back, still differ:
    // if the last start was 10240, the next is 11264.
    last = now > last ? now : last + 1024;
    return last;
}

}  // namespace

ClientConnection::ClientConnection(std::unique_ptr<TlsStream> stream, std::string display_name)
    : stream_(std::move(stream)), display_name_(std::move(display_name)), next_request_id_(first_request_id()) {}

// Defined here, where TlsStream is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
ClientConnection::~ClientConnection() = default;

// Must not be called with mutex() held: the mutex is not recursive, so the thread would block on
// itself. Holders use close_locked.
void ClientConnection::close() {
    std::lock_guard lock(mutex_);
    close_locked();
}

// Needs the mutex held. Closing twice does no harm, as the pointer is then already empty.
void ClientConnection::close_locked() { stream_.reset(); }

}  // namespace qv::net
