// The client end of the LAN link: connecting to a host within a fixed time,
// TLS that accepts the host's self-signed certificate during the handshake
// and then pins it by fingerprint (before any frame is written), the host's
// greeting, and the one signed-in connection of the process (ClientState).
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boundary/messages.hpp"

namespace qv::net {

class TlsStream;

// The client's time limits; the defaults are the protocol's, and the texts
// below speak of them.
struct ClientTimeouts {
    std::chrono::milliseconds connect{10'000};     // TCP connect, in all
    std::chrono::milliseconds handshake_io{15'000};  // each read/write until the welcome
    std::chrono::milliseconds session_io{60'000};  // each read/write after the welcome
    // The local IPv4 address to connect from (load tests spread clients over
    // 127.0.0.x); none: the system's choice.
    std::optional<std::string> source_ip;
};

struct HostConnection {
    std::unique_ptr<TlsStream> stream;  // handshake done, nothing sent
    std::string fingerprint;            // of the certificate the host presented
    std::vector<std::uint8_t> cert_der; // that certificate
};

// `address` is host:port. `expected_fingerprint` none: any certificate (pairing);
// else the presented one must equal it byte for byte, case counted, or
// "This is not the host this machine was paired with. Expected certificate
// {expected}, got {presented}. If the host was rebuilt, pair this machine again."
// Other failures: the server-name text, the look-up texts, "Could not reach a
// host at {address} within 10 seconds ({error}). ...", "TLS handshake failed:
// {error}", "the host presented no certificate".
std::expected<HostConnection, std::string> connect_to_host(std::string_view address,
                                                           const std::optional<std::string>& expected_fingerprint,
                                                           const ClientTimeouts& timeouts = {});

// The host's answer to a ClientHello. A frame failure: "The host accepted the
// connection but did not answer within 15 seconds ({frame error text}). It
// may have stopped hosting since the code was shown."; a body that is no
// greeting: "unreadable reply from the host: {error}".
std::expected<boundary::HostGreeting, std::string> read_host_greeting(TlsStream& stream);

// The signed-in session (ClientState holds one at most). Its mutex is held
// across one whole relayed exchange; closing takes it too, so a session is
// never closed under a relay in flight.
class ClientConnection {
public:
    ClientConnection(std::unique_ptr<TlsStream> stream, std::string display_name);
    ~ClientConnection();
    ClientConnection(const ClientConnection&) = delete;
    ClientConnection& operator=(const ClientConnection&) = delete;

    const std::string& display_name() const { return display_name_; }
    // Closes the socket (no TLS close notification); waits for a relay in flight.
    void close();

    // Used by the relay with mutex() held.
    std::mutex& mutex() { return mutex_; }
    bool closed_locked() const { return !stream_; }
    TlsStream* stream_locked() { return stream_.get(); }
    std::uint64_t take_request_id_locked() { return next_request_id_++; }
    void close_locked();

private:
    std::mutex mutex_;
    std::unique_ptr<TlsStream> stream_;
    std::string display_name_;
    std::uint64_t next_request_id_ = 1;
};

}  // namespace qv::net
