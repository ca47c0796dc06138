// Connections refused by an admission rule (the attempt rate, the
// per-address limit, newcomers beyond their address's share), kept open a
// moment before they are closed. A refused connection closed at once lets a
// peer that connects again as soon as it is closed go round as fast as the
// accept loop can close it; a few hundred such peers then keep the system's
// backlog full, and a real client's connect is dropped there (its system
// tries again only a second or more later). Held here, each one costs its
// peer `hold` before it may try again.
//
// A held socket is never read and never written (no TLS byte): at its
// deadline it is closed, as a refusal. At most `max_held` in all and
// `max_per_address` from one address; beyond either, the refused connection
// is closed at once. The destructor closes every socket still held. Used by
// the accept thread alone (no lock); times are the caller's monotonic clock.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>

namespace qv::net {

class RefusedConnections {
public:
    using Clock = std::chrono::steady_clock;
    RefusedConnections(std::size_t max_held, std::size_t max_per_address, Clock::duration hold)
        : max_held_(max_held), max_per_address_(max_per_address), hold_(hold) {}
    ~RefusedConnections();
    RefusedConnections(const RefusedConnections&) = delete;
    RefusedConnections& operator=(const RefusedConnections&) = delete;

    // Takes `fd` (its socket is this set's from here): held until now + hold,
    // or closed at once when the set or the address's share is full.
    void refuse(int fd, const std::string& address, Clock::time_point now);
    // Closes every socket whose deadline is not later than `now`.
    void close_due(Clock::time_point now);
    // The earliest deadline still held; none when empty.
    std::optional<Clock::time_point> next_due() const;
    std::size_t size() const { return held_.size(); }
    std::size_t held_from(const std::string& address) const;

private:
    struct Held {
        Clock::time_point due;
        int fd;
        std::string address;
    };
    void forget(const std::string& address);

    std::size_t max_held_;
    std::size_t max_per_address_;
    Clock::duration hold_;
    std::deque<Held> held_;  // by deadline: every one is held for the same span
    std::map<std::string, std::size_t> by_address_;
};

}  // namespace qv::net
