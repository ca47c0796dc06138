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
#include "net/link_words.hpp"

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
// Other failures: the server-name text, the look-up texts, the words of
// `cannot_reach_words` and `handshake_failed_words`, "the host presented no
// certificate".
std::expected<HostConnection, std::string> connect_to_host(std::string_view address,
                                                           const std::optional<std::string>& expected_fingerprint,
                                                           const ClientTimeouts& timeouts = {});

// The host's answer to a ClientHello. A frame failure: `greeting_failed_words`
// below; a body that is no greeting: "unreadable reply from the host: {error}".
std::expected<boundary::HostGreeting, std::string> read_host_greeting(TlsStream& stream);

// The connection fault behind a frame failure on `stream`: the stream's end is
// `Ended`, and so is an I/O failure that is no socket fault (a TLS protocol
// error, an end inside a body): the connection is of no further use either
// way. A frame too large has none.
std::optional<LinkFault> frame_fault(const boundary::FrameError& e, const TlsStream& stream);

// The words for a hello or greeting frame that failed on `stream` (the frame
// too large keeps its own text in the parentheses).
std::string greeting_failed_words(const boundary::FrameError& e, const TlsStream& stream);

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
    // The host's `device_revoked` text once it answered one (empty before).
    const std::string& revoked_text_locked() const { return revoked_text_; }
    void set_revoked_text_locked(std::string text) { revoked_text_ = std::move(text); }

private:
    std::mutex mutex_;
    std::unique_ptr<TlsStream> stream_;
    std::string display_name_;
    std::uint64_t next_request_id_ = 1;
    std::string revoked_text_;
};

}  // namespace qv::net
