// The admission limits of one hosting run: at most `max_total` connections
// at once, at most `max_per_address` from one IP address, at most
// `max_attempts` recorded connection attempts per address within `window`,
// and at most `max_unsigned` of the connections not yet signed in. Refused
// connections are closed by the caller before any TLS byte.
//
// Silent or half-open connections cannot take the places of signed-in users
// or of users signing in: when the places are taken, a new connection
// evicts the oldest one still waiting for its greeting (admit_making_room),
// whose place it takes. A connection that has sent its greeting is never
// evicted, nor is a signed-in session. A flood of silent connections would
// have to open the whole pool's worth again within one real client's
// handshake (a few milliseconds) to push it out, which the rate rule
// forbids; and each waits at most the greeting deadline.
//
// One mutex, held only for one admission, one change of a slot's stage or
// one release: no I/O, no other lock. Slots keep the limits alive
// (shared_ptr) past the end of hosting.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace qv::net {

struct ConnectionLimitValues {
    std::size_t max_attempts = 30;
    std::chrono::steady_clock::duration window = std::chrono::seconds(60);
    std::size_t max_total = 64;
    std::size_t max_per_address = 8;
    // Of those, connections admitted and not yet signed in (waiting for their
    // greeting, or checking it). As many as max_total by default, so that
    // every user of a full office can sign in at once.
    std::size_t max_unsigned = 64;
};

class ConnectionLimits;

// One admitted connection's place; given back exactly once, by its
// destructor (or at once when a newer connection evicted it).
class ConnectionSlot {
public:
    ConnectionSlot(std::shared_ptr<ConnectionLimits> limits, std::string address, std::uint64_t ticket)
        : limits_(std::move(limits)), address_(std::move(address)), ticket_(ticket) {}
    ~ConnectionSlot();
    ConnectionSlot(const ConnectionSlot&) = delete;
    ConnectionSlot& operator=(const ConnectionSlot&) = delete;
    const std::string& address() const { return address_; }
    // Names this connection among the running ones (the session list's key).
    std::uint64_t ticket() const { return ticket_; }

    // The greeting was read: the connection can no longer be evicted. False
    // when it already was (the session must end).
    bool greeted();
    // The sign-in succeeded: the place leaves the pool of unsigned ones.
    void signed_in();
    // Whether a newer connection evicted this one.
    bool evicted() const;

private:
    std::shared_ptr<ConnectionLimits> limits_;
    std::string address_;
    std::uint64_t ticket_;
};

class ConnectionLimits : public std::enable_shared_from_this<ConnectionLimits> {
public:
    explicit ConnectionLimits(ConnectionLimitValues values = {}) : values_(values) {}

    // The rate rule (stamps not strictly later than now - window go; with
    // max_attempts left the attempt is refused and not recorded), then the
    // attempt is recorded, then the total, per-address and unsigned-pool
    // rules. A slot on admission, null on refusal. `address` is the IP text
    // without port.
    std::unique_ptr<ConnectionSlot> admit(const std::string& address, std::chrono::steady_clock::time_point now);

    struct Admission {
        std::unique_ptr<ConnectionSlot> slot;  // null: refused
        // The connection evicted to make room (its place is already given
        // back); the caller interrupts it.
        std::optional<std::uint64_t> evicted;
    };
    // As admit, but when the only rule in the way is the total or the
    // unsigned pool, the oldest connection still waiting for its greeting is
    // evicted and this one admitted in its place. A refusal by the rate or
    // the per-address rule evicts nothing.
    Admission admit_making_room(const std::string& address, std::chrono::steady_clock::time_point now);

    // Gives one place back: total down (not below 0), the address's count
    // down, the address removed when it was 0 or 1; stamps untouched.
    void release(const std::string& address);

    std::size_t active_total() const;
    std::size_t active_from(const std::string& address) const;
    std::size_t active_unsigned() const;

private:
    friend class ConnectionSlot;
    enum class Stage { Waiting, Greeted, SignedIn, Evicted };
    struct Place {
        std::string address;
        Stage stage = Stage::Waiting;
    };
    // Under the lock: whether the attempt passes the rate rule (and records it).
    bool record_attempt(const std::string& address, std::chrono::steady_clock::time_point now);
    bool address_full(const std::string& address) const;
    bool pool_full() const;
    std::unique_ptr<ConnectionSlot> take_place(const std::string& address);
    void give_back(const std::string& address);
    void release_slot(std::uint64_t ticket, const std::string& address);
    bool mark_greeted(std::uint64_t ticket);
    void mark_signed_in(std::uint64_t ticket);
    bool is_evicted(std::uint64_t ticket) const;

    ConnectionLimitValues values_;
    mutable std::mutex mutex_;
    std::size_t active_total_ = 0;
    std::size_t active_unsigned_ = 0;
    std::map<std::string, std::size_t> active_by_address_;
    std::map<std::string, std::deque<std::chrono::steady_clock::time_point>> recent_by_address_;
    std::uint64_t next_ticket_ = 1;
    std::map<std::uint64_t, Place> places_;
    std::list<std::uint64_t> waiting_;  // oldest first
};

}  // namespace qv::net
