// What the accept thread and every session thread of one hosting run share:
// the open company, the TLS configuration and certificate, the pairing
// window, the sign-in throttle, the connection limits, the stop flag, the
// time limits and the clock, and the list of running sessions that
// stop_hosting interrupts. Held by shared_ptr: the accept thread and each
// session keep it alive after hosting stopped, until they end.
//
// Lock order: the pairing window before the company connection; the
// session list, the limits and the throttle are each taken alone.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <map>
#include <string>
#include <vector>

#include "net/host/connection_limits.hpp"
#include "net/host/request_memory.hpp"
#include "net/throttle.hpp"

namespace qv::db {
class Database;
}
namespace qv::crypto {
class SessionKey;
}

namespace qv::net {

class TlsConfig;
class TlsStream;

using HostClock = std::chrono::steady_clock;
// The monotonic clock the host reads (tests step their own).
using HostNow = std::function<HostClock::time_point()>;

// The host's time limits and sizes; the defaults are the protocol's.
struct HostTimings {
    // TLS handshake plus greeting, in all, from the moment the session
    // starts: a connection that has not sent its greeting by then is closed.
    std::chrono::milliseconds greeting_deadline{5'000};
    // Each socket read before the welcome, and each socket write.
    std::chrono::milliseconds io_timeout{15'000};
    // Each socket read once a request frame has begun.
    std::chrono::milliseconds request_read_timeout{30'000};
    // Pause of the accept loop when no connection is pending.
    std::chrono::milliseconds accept_pause{150};
    // How long a connection refused by an admission rule is kept open (never
    // read, no TLS byte) before it is closed, so a peer connecting again as
    // soon as it is closed cannot go round faster (refused_connections.hpp).
    // Zero closes refused connections at once.
    std::chrono::milliseconds refusal_hold{1'000};
    // Life of a pairing window.
    std::chrono::seconds pairing_lifetime{600};
    // The largest greeting frame read before sign-in.
    std::size_t greeting_frame_limit = 64 * 1024;
};

// The one pairing window of a running host (begin_pairing opens it).
struct PairingWindow {
    std::string normalized_code;
    HostClock::time_point expires_at;
    std::uint32_t attempts_left = 3;
};
struct PairingSlot {
    std::mutex mutex;
    std::optional<PairingWindow> window;
};

class HostShared {
public:
    std::shared_ptr<db::Database> db;
    const crypto::SessionKey* session_key = nullptr;  // the program's held password; may be null
    std::shared_ptr<TlsConfig> tls;
    std::vector<std::uint8_t> cert_der;
    std::shared_ptr<PairingSlot> pairing = std::make_shared<PairingSlot>();
    std::shared_ptr<SignInThrottle> throttle = std::make_shared<SignInThrottle>();
    std::shared_ptr<ConnectionLimits> limits;
    // The answers to write requests, per sign-in (request_memory.hpp).
    std::shared_ptr<RequestMemory> requests = std::make_shared<RequestMemory>();
    HostTimings timings;
    HostNow now = [] { return HostClock::now(); };
    std::atomic<bool> stop{false};

    // Session list: a stream is listed, under its connection slot's ticket,
    // from before its handshake until its session ends; stop interrupts every
    // listed one. False when the host is already stopping (the session must
    // end at once).
    bool enter_session(TlsStream* stream, std::uint64_t ticket);
    void leave_session(TlsStream* stream);
    // Interrupts the listed session of that ticket, if any (an evicted
    // connection that has not sent its greeting).
    void interrupt_connection(std::uint64_t ticket);
    // Sets the stop flag and interrupts every running session's socket.
    void request_stop();
    // The orderly stop (the program's end): sets the stop flag and stops
    // every session's reading, so that no new request is taken while the
    // ones under way finish and send their answers; a session then ends at
    // its next read.
    void request_drain();

    // The accept loop's life, for wait_until_idle.
    void accept_started();
    void accept_ended();
    // Thread starts that are not yet counted as sessions.
    void thread_starting();
    void thread_ended();
    // Waits until the accept loop and every session thread have ended, or
    // `limit` has passed; true when all ended. Used where the program's
    // states are about to go (end of the program, tests).
    bool wait_until_idle(std::chrono::milliseconds limit);
    std::size_t running_sessions() const;

private:
    mutable std::mutex sessions_mutex_;
    std::condition_variable idle_;
    std::map<TlsStream*, std::uint64_t> sessions_;
    std::size_t threads_ = 0;
    bool accept_running_ = false;
};

}  // namespace qv::net
