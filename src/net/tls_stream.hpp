// TLS over one TCP socket (OpenSSL 3) as a frame ByteStream, for both ends of
// the LAN link. The socket is non-blocking underneath; every TLS call that
// must wait polls the socket for at most the stream's per-call time-out and
// never past its overall deadline, so a time-out means "no byte for that
// long" (as SO_RCVTIMEO/SO_SNDTIMEO would) and the deadline bounds a whole
// exchange however slowly a peer trickles bytes.
//
// Closing never sends a TLS close notification: the peer sees the stream end.
// `interrupt` may be called from another thread: it shuts the socket down so
// a waiting call returns at once (the descriptor itself is closed only by the
// owner, never under another thread's feet).
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "boundary/frame.hpp"
#include "net/link_words.hpp"

struct ssl_ctx_st;
struct ssl_st;

namespace qv::net {

using TlsClock = std::chrono::steady_clock;

// Installs the TLS library's process-wide defaults once per process (any
// thread; later calls do nothing), and ignores SIGPIPE so that writing to a
// closed connection is an error, not the end of the program.
void ensure_tls_ready();

// Frees the calling thread's TLS library state (error queue, random
// generator) now rather than at thread exit. A thread that reports its end to
// someone waiting calls this first, so that once the wait is over nothing of
// it is left to be freed behind the waiter's back.
void release_tls_thread_state();

// A shared TLS configuration (SSL_CTX).
class TlsConfig {
public:
    explicit TlsConfig(ssl_ctx_st* ctx) : ctx_(ctx) {}
    ~TlsConfig();
    TlsConfig(const TlsConfig&) = delete;
    TlsConfig& operator=(const TlsConfig&) = delete;
    ssl_ctx_st* raw() const { return ctx_; }

private:
    ssl_ctx_st* ctx_;
};

// The host's configuration: TLS 1.2 or later, no client certificates, the one
// certificate as the whole chain and its PKCS#8 key (checked against each
// other). Failure: "TLS configuration failed: {library text}".
std::expected<std::shared_ptr<TlsConfig>, std::string> make_server_tls(std::span<const std::uint8_t> cert_der,
                                                                       std::span<const std::uint8_t> key_der);

// The client's configuration: TLS 1.2 or later; the server certificate is
// accepted whatever it is (its handshake signature is still verified), the
// caller pins it by fingerprint afterwards. Failure: the library's text.
std::expected<std::shared_ptr<TlsConfig>, std::string> make_client_tls();

// Told of each wait of a stream's calls for its peer (for its bytes, or for
// room to write to it), on the stream's own thread: `waiting` as one begins,
// `advanced` when the exchange moved on since the stream's last wait (a
// handshake step done, application bytes read or written; true for the
// first wait), and `woke` as it ends, however it ended. Bytes that move
// nothing on (part of a handshake message) end a wait without advancing, so
// the next one is the same wait resumed.
class PeerWaitWatch {
public:
    virtual void waiting(bool advanced) = 0;
    virtual void woke() = 0;

protected:
    ~PeerWaitWatch() = default;
};

class TlsStream final : public boundary::ByteStream {
public:
    // Takes the connected socket `fd` (closed by the destructor).
    TlsStream(int fd, std::shared_ptr<TlsConfig> config);
    ~TlsStream() override;
    TlsStream(const TlsStream&) = delete;
    TlsStream& operator=(const TlsStream&) = delete;

    // The TLS object could be made: false means nothing else may be called.
    bool usable() const { return ssl_ != nullptr; }
    int fd() const { return fd_; }

    // Limits of every later call: `per_call` none waits without limit;
    // `deadline` none has no overall bound.
    void set_read_timeout(std::optional<std::chrono::milliseconds> per_call) { read_timeout_ = per_call; }
    void set_write_timeout(std::optional<std::chrono::milliseconds> per_call) { write_timeout_ = per_call; }
    void set_deadline(std::optional<TlsClock::time_point> deadline) { deadline_ = deadline; }
    // Reports every later wait to `watch` (it must outlive them); nullptr stops.
    void watch_peer_waits(PeerWaitWatch* watch) { watch_ = watch; }

    // Handshakes; on failure `error` holds the library's or the wait's text.
    bool accept_handshake(std::string& error);
    // `server_name`: sent as SNI when given (DNS names only).
    bool connect_handshake(const std::optional<std::string>& server_name, std::string& error);
    // The DER bytes of the peer's certificate (empty when it sent none).
    std::vector<std::uint8_t> peer_certificate_der() const;

    bool read_some(char* buf, std::size_t size, std::size_t& got, std::string& error) override;
    bool write_all(const char* data, std::size_t size, std::string& error) override;
    bool flush(std::string& error) override;

    // Shuts the socket down in both directions (thread-safe, idempotent).
    void interrupt();
    // Shuts down the socket's reading only (thread-safe, idempotent): a read
    // waiting or to come ends at once, writes still go out.
    void stop_reading();

    // The connection fault behind the last failed call (none when that call
    // succeeded or failed for another reason, such as a TLS protocol error).
    // Failure texts of the calls are plain words without error numbers.
    std::optional<LinkFault> last_fault() const { return last_fault_; }

private:
    enum class Wait { Read, Write };
    // Waits for the socket after a WANT_READ/WANT_WRITE; false with `error`
    // set when the time-out or the deadline passes first.
    bool wait_for(Wait what, std::string& error);
    // Whether the last SSL call's result `rc` means "wait and retry".
    bool retryable(int rc, Wait& what, std::string& error);

    int fd_ = -1;
    std::shared_ptr<TlsConfig> config_;
    ssl_st* ssl_ = nullptr;
    std::optional<std::chrono::milliseconds> read_timeout_;
    std::optional<std::chrono::milliseconds> write_timeout_;
    std::optional<TlsClock::time_point> deadline_;
    std::optional<LinkFault> last_fault_;
    PeerWaitWatch* watch_ = nullptr;
    // Steps the exchange made (handshake states passed, calls that moved
    // bytes), and their count at the last wait (none before the first).
    std::uint64_t steps_ = 0;
    std::optional<std::uint64_t> steps_at_wait_;
};

// TCP no-delay on (failures ignored) and the socket non-blocking.
void prepare_stream_socket(int fd);

}  // namespace qv::net
