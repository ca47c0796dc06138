/*
 * Gives callers blocking TLS calls with time limits over a non-blocking socket. make_server_tls or
 * make_client_tls builds a shared context, prepare_stream_socket readies the descriptor, and a
 * TlsStream then owns that descriptor and its SSL object. Handshakes, reads and writes follow one
 * loop: try the OpenSSL call, let retryable sort the result, and wait in wait_for before trying
 * again. last_fault_ holds the kind of connection fault beside the error text, and steps_ counts
 * progress for the watch.
 */
#include "net/tls_stream.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>

namespace qv::net {

namespace {

// Takes the oldest queued error and empties the queue, so that the leftovers are not blamed on a
// later call. The fallback serves when nothing was queued.
std::string tls_library_error(const char* fallback) {
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (e == 0) return fallback;
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    return buf;
}

// Every certificate passes here; the handshake's own signature check still
// proves the peer holds the presented certificate's key.
int accept_any_certificate(int, X509_STORE_CTX*) { return 1; }

}  // namespace

// Both config makers call this first. The signal setting holds for the whole process, not only for
// TLS sockets.
void ensure_tls_ready() {
    static std::once_flag once;
    std::call_once(once, [] {
        OPENSSL_init_ssl(0, nullptr);
        // A write to a connection the peer closed must fail with EPIPE, not
        // end the program.
        (void)::signal(SIGPIPE, SIG_IGN);
    });
}

void release_tls_thread_state() { OPENSSL_thread_stop(); }

TlsConfig::~TlsConfig() { SSL_CTX_free(ctx_); }

std::expected<std::shared_ptr<TlsConfig>, std::string> make_server_tls(std::span<const std::uint8_t> cert_der,
                                                                       std::span<const std::uint8_t> key_der) {
    ensure_tls_ready();
    // Clears errors left by earlier work on this thread, so `fail` quotes only what went wrong
    // here.
    ERR_clear_error();
    auto fail = [](const char* what) {
        return std::unexpected("TLS configuration failed: " + tls_library_error(what));
    };
    SSL_CTX* raw = SSL_CTX_new(TLS_server_method());
    if (!raw) return fail("could not create the TLS context");
    // From here the shared pointer owns the context, and each early return frees it through
    // ~TlsConfig.
    auto config = std::make_shared<TlsConfig>(raw);
    SSL_CTX_set_min_proto_version(raw, TLS1_2_VERSION);
    SSL_CTX_set_options(raw, SSL_OP_IGNORE_UNEXPECTED_EOF | SSL_OP_NO_RENEGOTIATION);
    SSL_CTX_set_verify(raw, SSL_VERIFY_NONE, nullptr);
    // OpenSSL takes these lengths as int and long; the test keeps the casts below from cutting
    // them.
    if (cert_der.size() > INT_MAX || key_der.size() > INT_MAX) return fail("identity file too large");
    if (SSL_CTX_use_certificate_ASN1(raw, static_cast<int>(cert_der.size()), cert_der.data()) != 1)
        return fail("the certificate could not be read");
    // The decoder moves the pointer it is given, so it gets a copy.
    const unsigned char* p = key_der.data();
    EVP_PKEY* key = d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(key_der.size()));
    if (!key) return fail("the private key could not be read");
    const int used = SSL_CTX_use_PrivateKey(raw, key);
    // The context holds its own reference to the key, so this one is released whether or not the
    // call worked.
    EVP_PKEY_free(key);
    if (used != 1) return fail("the private key could not be used");
    if (SSL_CTX_check_private_key(raw) != 1) return fail("the private key does not match the certificate");
    return config;
}

std::expected<std::shared_ptr<TlsConfig>, std::string> make_client_tls() {
    ensure_tls_ready();
    ERR_clear_error();
    SSL_CTX* raw = SSL_CTX_new(TLS_client_method());
    if (!raw) return std::unexpected(tls_library_error("could not create the TLS context"));
    auto config = std::make_shared<TlsConfig>(raw);
    SSL_CTX_set_min_proto_version(raw, TLS1_2_VERSION);
    SSL_CTX_set_options(raw, SSL_OP_IGNORE_UNEXPECTED_EOF);
    // The callback passes a self-signed certificate, so the pin has to be compared after the
    // handshake, with the bytes from peer_certificate_der.
    SSL_CTX_set_verify(raw, SSL_VERIFY_PEER, &accept_any_certificate);
    return config;
}

// TCP_NODELAY sends small records without delay. O_NONBLOCK makes OpenSSL report that it would
// have to wait instead of blocking, which is what lets wait_for apply its limits.
void prepare_stream_socket(int fd) {
    int one = 1;
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Takes over `fd` even when no SSL object can be made; the destructor closes it either way.
TlsStream::TlsStream(int fd, std::shared_ptr<TlsConfig> config) : fd_(fd), config_(std::move(config)) {
    if (fd_ < 0 || !config_) return;
    ssl_ = SSL_new(config_->raw());
    if (ssl_ && SSL_set_fd(ssl_, fd_) != 1) {
        SSL_free(ssl_);
        ssl_ = nullptr;
    }
}

TlsStream::~TlsStream() {
    // No close notification: the peer sees the end of the stream.
    if (ssl_) SSL_free(ssl_);
    // SSL_set_fd does not hand the descriptor to OpenSSL, so SSL_free leaves it open.
    if (fd_ >= 0) ::close(fd_);
}

// Shuts the socket down without closing it: a poll on it wakes, and the descriptor number cannot
// be reused before the destructor runs.
void TlsStream::interrupt() {
    if (fd_ >= 0) (void)::shutdown(fd_, SHUT_RDWR);
}

// Ends only the receiving half; writes can still go out.
void TlsStream::stop_reading() {
    if (fd_ >= 0) (void)::shutdown(fd_, SHUT_RD);
}

bool TlsStream::wait_for(Wait what, std::string& error) {
    // Its destructor reports the wake-up on each way out of the function.
    struct Reported {
        PeerWaitWatch* watch;
        ~Reported() {
            if (watch) watch->woke();
        }
    } reported{watch_};
    if (watch_) {
        // Passes true when steps_ has changed since the previous wait began, that is, when the
        // connection moved on in between.
        watch_->waiting(steps_at_wait_ != steps_);
        steps_at_wait_ = steps_;
    }
    const auto& per_call = what == Wait::Read ? read_timeout_ : write_timeout_;
    const auto started = TlsClock::now();
    for (;;) {
        const auto now = TlsClock::now();
        std::optional<TlsClock::time_point> until;
        if (per_call) until = started + *per_call;
        // The per-call limit starts afresh at each wait, while deadline_ is a fixed instant. The
        // earlier one counts: 15 s per call with a deadline 4 s away waits 4 s. With neither,
        // wait_ms stays -1 and poll waits without limit.
        if (deadline_ && (!until || *deadline_ < *until)) until = deadline_;
        int wait_ms = -1;
        if (until) {
            if (now >= *until) {
                last_fault_ = LinkFault::TimedOut;
                error = std::string(link_fault_clause(LinkFault::TimedOut));
                return false;
            }
            // Rounded up, because 0.3 ms cut to 0 would make poll return at once and spin until
            // the limit passed.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - now).count();
            wait_ms = static_cast<int>(std::min<long long>(left, INT_MAX));
        }
        pollfd p{fd_, static_cast<short>(what == Wait::Read ? POLLIN : POLLOUT), 0};
        const int n = ::poll(&p, 1, wait_ms);
        if (n > 0) return true;  // readable, writable, or hung up: the TLS call finds out which
        // An interrupted or expired poll goes round again, and the clock test at the top decides
        // whether time is up.
        if (n < 0 && errno != EINTR) {
            last_fault_ = link_fault_of(errno);
            error = socket_error_words(errno);
            return false;
        }
    }
}

// True means try again after waiting for `what`; false means `error` is set, with last_fault_ when
// the cause is a connection fault. Must directly follow the failed call on the same thread, since
// it reads errno and the error queue.
bool TlsStream::retryable(int rc, Wait& what, std::string& error) {
    const int e = SSL_get_error(ssl_, rc);
    // The direction comes from OpenSSL, not from the caller's operation: a write may first need to
    // read, and a read to write.
    if (e == SSL_ERROR_WANT_READ) {
        what = Wait::Read;
        return true;
    }
    if (e == SSL_ERROR_WANT_WRITE) {
        what = Wait::Write;
        return true;
    }
    if (e == SSL_ERROR_SYSCALL) {
        // Saved before another call can change it. A queued TLS error still takes precedence over
        // it.
        const int os = errno;
        if (ERR_peek_error() != 0) {
            error = tls_library_error("TLS failure");
        } else if (os != 0) {
            last_fault_ = link_fault_of(os);
            error = socket_error_words(os);
        } else {  // the socket ended without a TLS close notice
            last_fault_ = LinkFault::Ended;
            error = std::string(link_fault_clause(LinkFault::Ended));
        }
        ERR_clear_error();
        return false;
    }
    if (e == SSL_ERROR_ZERO_RETURN ||
        (e == SSL_ERROR_SSL && ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING)) {
        ERR_clear_error();
        last_fault_ = LinkFault::Ended;
        error = std::string(link_fault_clause(LinkFault::Ended));
        return false;
    }
    error = tls_library_error("TLS failure");
    return false;
}

bool TlsStream::accept_handshake(std::string& error) {
    last_fault_.reset();
    for (;;) {
        // SSL_get_error also looks at the queue, so a stale entry would spoil its answer. errno is
        // zeroed so that 0 afterwards can mean an end of stream without a system error.
        ERR_clear_error();
        errno = 0;
        const auto state = SSL_get_state(ssl_);
        const int rc = SSL_accept(ssl_);
        // Only a change of handshake state counts as a step; a wake-up that brought too little to
        // move on does not.
        if (SSL_get_state(ssl_) != state) ++steps_;
        if (rc == 1) return true;
        Wait what = Wait::Read;
        if (!retryable(rc, what, error)) return false;
        if (!wait_for(what, error)) return false;
    }
}

bool TlsStream::connect_handshake(const std::optional<std::string>& server_name, std::string& error) {
    last_fault_.reset();
    // The name travels in the first handshake message, so it is set before SSL_connect.
    if (server_name) SSL_set_tlsext_host_name(ssl_, server_name->c_str());
    for (;;) {
        ERR_clear_error();
        errno = 0;
        const auto state = SSL_get_state(ssl_);
        const int rc = SSL_connect(ssl_);
        if (SSL_get_state(ssl_) != state) ++steps_;
        if (rc == 1) return true;
        Wait what = Wait::Read;
        if (!retryable(rc, what, error)) return false;
        if (!wait_for(what, error)) return false;
    }
}

std::vector<std::uint8_t> TlsStream::peer_certificate_der() const {
    std::vector<std::uint8_t> out;
    X509* cert = ssl_ ? SSL_get1_peer_certificate(ssl_) : nullptr;
    if (!cert) return out;
    unsigned char* buf = nullptr;
    // With a null `buf` OpenSSL allocates the output, which is why OPENSSL_free releases it. No
    // certificate or a failed encoding gives an empty vector.
    const int n = i2d_X509(cert, &buf);
    if (n > 0 && buf) out.assign(buf, buf + n);
    OPENSSL_free(buf);
    X509_free(cert);
    return out;
}

// An end of stream is a success with `got` 0, so callers must test `got`; false means a time-out
// or a failure. In a handshake or a write the same end is reported as Ended.
bool TlsStream::read_some(char* buf, std::size_t size, std::size_t& got, std::string& error) {
    got = 0;
    last_fault_.reset();
    for (;;) {
        ERR_clear_error();
        errno = 0;
        std::size_t n = 0;
        const int rc = SSL_read_ex(ssl_, buf, size, &n);
        if (rc == 1) {
            got = n;
            if (n > 0) ++steps_;
            return true;
        }
        const int e = SSL_get_error(ssl_, rc);
        if (e == SSL_ERROR_ZERO_RETURN) return true;  // orderly end: got 0
        if (e == SSL_ERROR_SYSCALL && errno == 0 && ERR_peek_error() == 0) return true;  // end of stream
        // The queue is only peeked at until a test matches, so retryable still finds the error
        // otherwise.
        if (e == SSL_ERROR_SSL && ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
            ERR_clear_error();
            return true;
        }
        Wait what = Wait::Read;
        if (!retryable(rc, what, error)) return false;
        if (!wait_for(what, error)) return false;
    }
}

bool TlsStream::write_all(const char* data, std::size_t size, std::string& error) {
    std::size_t done = 0;
    last_fault_.reset();
    while (done < size) {
        ERR_clear_error();
        errno = 0;
        std::size_t n = 0;
        // After a wait OpenSSL expects the same write again; `done` has not moved, so pointer and
        // length are unchanged.
        const int rc = SSL_write_ex(ssl_, data + done, size - done, &n);
        if (rc == 1) {
            done += n;
            ++steps_;
            continue;
        }
        Wait what = Wait::Write;
        if (!retryable(rc, what, error)) return false;
        if (!wait_for(what, error)) return false;
    }
    return true;
}

bool TlsStream::flush(std::string&) { return true; }  // every record goes straight to the socket

}  // namespace qv::net
