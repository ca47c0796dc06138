// The admission limits of one hosting run: at most `max_total` connections
// at once, at most `max_per_address` from one IP address, at most
// `max_attempts` recorded connection attempts per address within `window`,
// and at most `max_unsigned` of the connections not yet signed in (their own
// small pool). Refused connections are closed by the caller before any TLS
// byte.
//
// Silent or half-open connections cannot take the places of signed-in users
// or of users signing in: when the unsigned pool (or the whole) is full, a
// new connection evicts the oldest one still waiting for its greeting that
// may be evicted by now (admit_making_room), whose place it takes. The graces
// count from when the host began listening for the connection's first bytes
// (`listening`), not from its admission: a host slow to start a session (a
// busy machine, many sign-ins at once) must not take its own delay for the
// peer's silence, so a connection the host is not yet listening to is never
// evicted. A connection that never sent a byte ("unheard") may be evicted once
// the host has listened `unheard_grace` for it, one whose handshake began
// once `heard_grace` has passed since its first bytes came; a connection that
// has sent its greeting is never evicted, nor is a signed-in session. While the pool is full and no connection in it
// may be evicted yet, the accept loop leaves newcomers in the system's
// backlog (room_for_newcomer says Wait) instead of refusing them, so a real
// client is taken as soon as a silent one's grace is over or a place frees.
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
    // greeting, or checking it). Sign-ins beyond it wait their turn in the
    // backlog; each takes a place for a few milliseconds.
    std::size_t max_unsigned = 16;
    // How long an admitted connection that has sent no byte keeps its place
    // against a newcomer (a real client's first TLS bytes come within a
    // round trip of its connect).
    std::chrono::steady_clock::duration unheard_grace = std::chrono::milliseconds(250);
    // How long one whose handshake began and whose greeting has not arrived
    // keeps it (a handshake takes milliseconds; a trickler is cut off).
    std::chrono::steady_clock::duration heard_grace = std::chrono::seconds(2);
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

    // The host begins waiting for the peer's first bytes at `now`: from here
    // the unheard grace runs. False when it was already evicted (the session
    // must end).
    bool listening(std::chrono::steady_clock::time_point now);
    // The peer's first bytes arrived (its handshake began) at `now`: the
    // connection keeps its place for heard_grace from here rather than
    // unheard_grace. False when it was already evicted (the session must end).
    bool heard(std::chrono::steady_clock::time_point now);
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
    // unsigned pool, the oldest connection still waiting for its greeting
    // that may be evicted by `now` (unheard ones first, see the graces) is
    // evicted and this one admitted in its place. A refusal by the rate or
    // the per-address rule evicts nothing.
    Admission admit_making_room(const std::string& address, std::chrono::steady_clock::time_point now);

    // Asked by the accept loop before it takes the next connection from the
    // backlog. Admit: there is a place, or one admit_making_room may take by
    // `now`. Wait: the places are held, some by connections not signed in,
    // none of which may be evicted yet (leave the newcomer queued and ask
    // again shortly). Refuse: signed-in users hold every place (take the
    // newcomer and close it, as admit_making_room will refuse it).
    enum class Room { Admit, Wait, Refuse };
    Room room_for_newcomer(std::chrono::steady_clock::time_point now) const;

    // Gives one place back: total down (not below 0), the address's count
    // down, the address removed when it was 0 or 1; stamps untouched.
    void release(const std::string& address);

    std::size_t active_total() const;
    std::size_t active_from(const std::string& address) const;
    std::size_t active_unsigned() const;
    std::size_t active_signed_in() const;

private:
    friend class ConnectionSlot;
    enum class Stage { Waiting, Greeted, SignedIn, Evicted };
    struct Place {
        std::string address;
        Stage stage = Stage::Waiting;
        // Waiting: when the host began listening for its first bytes, and
        // when they came; a grace runs only once the first is set.
        std::optional<std::chrono::steady_clock::time_point> listening_since;
        std::optional<std::chrono::steady_clock::time_point> heard_since;
    };
    // Under the lock: whether the attempt passes the rate rule (and records it).
    bool record_attempt(const std::string& address, std::chrono::steady_clock::time_point now);
    bool address_full(const std::string& address) const;
    bool pool_full() const;
    std::unique_ptr<ConnectionSlot> take_place(const std::string& address);
    // The waiting connection admit_making_room would evict by `now`, if any.
    std::optional<std::uint64_t> eviction_candidate(std::chrono::steady_clock::time_point now) const;
    void give_back(const std::string& address);
    void release_slot(std::uint64_t ticket, const std::string& address);
    // A waiting place listened for by `now` (and, when `heard`, its first
    // bytes come); false once it was evicted.
    bool mark_waiting(std::uint64_t ticket, std::chrono::steady_clock::time_point now, bool heard);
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
