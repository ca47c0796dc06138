// A running LAN host: the listener on all IPv4 interfaces, its detached
// accept thread "quoracct-host-accept", and one detached thread
// "quoracct-host-session" per admitted connection. The hosting commands keep
// one LanHost in HostState while hosting.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "net/host/connection_limits.hpp"
#include "net/host/host_context.hpp"

namespace qv::db {
class Database;
}
namespace qv::crypto {
class SessionKey;
}

namespace qv::net {

inline constexpr std::uint16_t kDefaultHostPort = 46600;

struct HostStartOptions {
    std::filesystem::path folder;  // the open company's folder (identity files)
    std::uint16_t port = kDefaultHostPort;  // 0: the system's choice
    std::shared_ptr<db::Database> db;
    const crypto::SessionKey* session_key = nullptr;  // must outlive the host's threads
    HostTimings timings;
    ConnectionLimitValues limits;
    HostNow now;  // empty: the steady clock
};

class LanHost {
public:
    LanHost(std::string fingerprint, std::uint16_t port, std::shared_ptr<HostShared> shared)
        : fingerprint_(std::move(fingerprint)), port_(port), shared_(std::move(shared)) {}
    ~LanHost();
    LanHost(const LanHost&) = delete;
    LanHost& operator=(const LanHost&) = delete;

    const std::string& fingerprint() const { return fingerprint_; }
    std::uint16_t port() const { return port_; }
    HostShared& shared() { return *shared_; }

    // Opens a fresh pairing window (replacing any) and returns the code's
    // display form "ddd ddd ddd"; the window lasts pairing_lifetime and three
    // attempts. Empty when the random source fails.
    std::string begin_pairing();
    void cancel_pairing();

    // Sets the stop flag and closes every running session's connection; does
    // not wait. Idempotent.
    void stop();
    // stop(), then waits up to `limit` for the accept and session threads.
    bool stop_and_wait(std::chrono::milliseconds limit);
    // The orderly stop at the program's end: no connection is accepted and
    // no new request read, while the requests under way finish, keep their
    // answers and send them; waits up to `limit` for that, then stops as
    // stop() does and waits one more second. True when every thread ended.
    bool drain_and_wait(std::chrono::milliseconds limit);

private:
    std::string fingerprint_;
    std::uint16_t port_;
    std::shared_ptr<HostShared> shared_;
};

// Loads or makes the identity, builds TLS, binds 0.0.0.0:{port}
// (SO_REUSEADDR, backlog 128, non-blocking) and starts the accept thread.
// Failures (nothing stays open): the identity's text; "TLS configuration
// failed: {e}"; "could not bind 0.0.0.0:{port}: {e}"; the OS text alone.
std::expected<std::shared_ptr<LanHost>, std::string> start_lan_host(HostStartOptions options);

// The machine's LAN IPv4 address: the local side of a UDP socket connected
// (nothing sent) to a public address; none without a route.
std::optional<std::string> lan_address_probe();

// Whether an interface named `name` holding IPv4 `address` (host order) is a
// Tailscale-style one: 100.64.0.0/10 and a name that (ASCII lower-cased)
// contains "tailscale" or begins with "utun", "tun" or "wg"; names shorter
// than two characters never qualify.
bool is_tailscale_interface(std::string_view name, std::uint32_t address);
// The first such interface's address, dotted decimal; none when none.
std::optional<std::string> tailscale_address();

}  // namespace qv::net
