// The admission limits of one hosting run: at most `max_total` connections
// at once, at most `max_per_address` from one IP address, at most
// `max_attempts` recorded connection attempts per address within `window`,
// and at most `max_unsigned` of the connections not yet signed in (their own
// small pool). Refused connections are closed by the caller before any TLS
// byte (the accept loop keeps them a moment first, refused_connections.hpp).
//
// Silent or half-open connections cannot take the places of signed-in users
// or of users signing in: when the unsigned pool (or the whole) is full, a
// new connection evicts one still waiting for its greeting that has kept the
// host waiting too long (admit_making_room), and takes its place. Only the
// time the host spends waiting for the peer counts (waiting_for_peer to
// peer_acted, as the session reports them): the host's own work (starting
// the session, its key exchange, sending its flight) never does, so a slow,
// busy host does not take its own delay for the peer's silence, and a
// connection the host has not begun to wait for is never evicted. One grace,
// `peer_grace`, for each wait, whatever the peer sent before it: a wait
// begins afresh once the exchange moved on (the peer's flight completed a
// handshake step), while bytes that move nothing (a handshake begun with two
// bytes, a trickle of one byte at a time) only pause it. However it spends
// its waits, a connection keeps its place for at most `peer_wait_cap` of
// waiting in all. A connection that has sent its greeting is never evicted,
// nor is a signed-in session. Among those that may be evicted, the one whose
// address holds the most unsigned places goes first (then the oldest), so a
// peer holding many places gives them up before others give up theirs.
// While the pool is full and no connection in it may be evicted yet, the
// accept loop keeps newcomers waiting (room_for_newcomer says Wait) instead
// of refusing them, so a real client is taken as soon as a place frees.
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
    // accept loop (newcomers.hpp); each takes a place for a few milliseconds.
    std::size_t max_unsigned = 16;
    // How long one wait of the host for a not-yet-greeted peer (for its first
    // bytes, its next handshake flight, its greeting) may last before the
    // connection gives way to a newcomer: a real client answers each within
    // a round trip. It counts only while a newcomer waits for a place, and
    // it is what that newcomer may wait: while peers with attempts left keep
    // the pool full of half-begun handshakes, each real sign-in waits up to
    // one grace.
    std::chrono::steady_clock::duration peer_grace = std::chrono::milliseconds(100);
    // All of a connection's waits together, however briefly it answers each
    // (a peer moving its handshake on one small step at a time).
    std::chrono::steady_clock::duration peer_wait_cap = std::chrono::seconds(2);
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

    // The host begins waiting for the peer at `now` (its bytes, or room to
    // write to it): the grace runs from here. `advanced`: the exchange moved
    // on since the last wait, which therefore ended (the grace starts
    // afresh); otherwise this wait goes on from where the last one paused.
    // False when it was already evicted (the session must end).
    bool waiting_for_peer(std::chrono::steady_clock::time_point now, bool advanced);
    // The wait ended at `now` (the peer's bytes came, or room to write): the
    // host works, and no grace runs until it waits again. False when it was
    // already evicted (the session must end).
    bool peer_acted(std::chrono::steady_clock::time_point now);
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
    // unsigned pool, a connection still waiting for its greeting that has
    // overstayed by `now` (of the address holding the most unsigned places,
    // the oldest) is evicted and this one admitted in its place. A refusal by the rate or
    // the per-address rule evicts nothing.
    Admission admit_making_room(const std::string& address, std::chrono::steady_clock::time_point now);

    // Asked by the accept loop before it admits the next waiting newcomer.
    // Admit: there is a place, or one admit_making_room may take by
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
    // The unsigned places `address` holds.
    std::size_t unsigned_from(const std::string& address) const;
    // Where a newcomer from `address` stands in the queue for a place (the
    // accept loop admits the lowest first, newcomers.hpp): the unsigned
    // places the address holds plus its connections evicted within `window`
    // before `now`. An address whose peers the host had to cut off for
    // keeping it waiting waits behind those whose peers answered.
    std::size_t queue_rank(const std::string& address, std::chrono::steady_clock::time_point now) const;
    const ConnectionLimitValues& values() const { return values_; }

private:
    friend class ConnectionSlot;
    enum class Stage { Waiting, Greeted, SignedIn, Evicted };
    struct Place {
        std::string address;
        Stage stage = Stage::Waiting;
        // Waiting: since when the host waits for the peer (none: it works,
        // or has not begun), what the current wait lasted before its last
        // pause, and what every earlier pause ended in all.
        std::optional<std::chrono::steady_clock::time_point> waiting_since;
        std::chrono::steady_clock::duration this_wait{};
        std::chrono::steady_clock::duration waited{};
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
    // Whether a waiting place has kept the host waiting past a bound by `now`.
    bool overstayed(const Place& place, std::chrono::steady_clock::time_point now) const;
    // A wait of the host begins (or, `begins` false, pauses) at `now`; false
    // once the place was evicted.
    bool mark_wait(std::uint64_t ticket, std::chrono::steady_clock::time_point now, bool begins, bool advanced);
    void count_unsigned(const std::string& address, bool up);
    bool mark_greeted(std::uint64_t ticket);
    void mark_signed_in(std::uint64_t ticket);
    bool is_evicted(std::uint64_t ticket) const;

    ConnectionLimitValues values_;
    mutable std::mutex mutex_;
    std::size_t active_total_ = 0;
    std::size_t active_unsigned_ = 0;
    std::map<std::string, std::size_t> active_by_address_;
    std::map<std::string, std::size_t> unsigned_by_address_;
    std::map<std::string, std::deque<std::chrono::steady_clock::time_point>> evicted_by_address_;
    std::map<std::string, std::deque<std::chrono::steady_clock::time_point>> recent_by_address_;
    std::uint64_t next_ticket_ = 1;
    std::map<std::uint64_t, Place> places_;
    std::list<std::uint64_t> waiting_;  // oldest first
};

}  // namespace qv::net
