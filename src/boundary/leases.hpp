// Record edit leases: short holds that tell other users "Ann is editing this
// invoice". A lease lasts 60 seconds from taking or renewing it and is in
// force while the monotonic clock is strictly before its expiry; expired
// entries stay in the map (treated as absent) until replaced or removed.
// Leases belong to a holder identity (is_local, user_id), so every session of
// one user shares them: another user is refused while any of them holds it.
// Within one user's lease each session (or window) holding it is kept with
// its own expiry, so one window giving it back, or saving, leaves it held
// for the others; the lease is in force while one session's hold is. Kept in
// memory only, as a member of the Database.
//
// The map has its own mutex, independent of the connection, notice and
// maintenance locks; no operation calls out while holding it, and callers
// publish notices only after it is released.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "boundary/errors.hpp"
#include "boundary/session_actor.hpp"

namespace qv::db {
class Database;
}

namespace qv::boundary {

using LeaseClock = std::chrono::steady_clock;
inline constexpr std::chrono::seconds kLeaseTtl{60};

struct Lease {
    HolderIdentity holder;
    std::string holder_name;  // the taker's display name, shown to others
    LeaseClock::time_point expires;  // the latest of the sessions' expiries
    // Each holding session's tag (SessionActor::session_tag; "" for a caller
    // naming none) and its own expiry.
    std::map<std::string, LeaseClock::time_point, std::less<>> sessions;
};

// The area of a leasable table (the 20 documents clients edit under a lease;
// boundary/notice_readers.hpp starts from it for change notices); none for
// any other name.
std::optional<Area> table_area(std::string_view table);

// The lease map. Thread-safe.
class LeaseMap {
public:
    LeaseMap();

    // Replaces the monotonic clock (tests step a fake one).
    void set_clock(std::function<LeaseClock::time_point()> now);
    LeaseClock::time_point now() const;

    enum class Outcome { Done, Busy, Lost };
    struct Answer {
        Outcome outcome = Outcome::Done;
        std::string holder_name;  // Busy: the other holder's name
    };

    // Takes (or re-takes) the lease for `session` unless another holder's is
    // in force.
    Answer acquire(const std::string& table, std::int64_t id, HolderIdentity who, const std::string& name,
                   std::string_view session = {});
    // Extends `session`'s hold on one's own lease in force (taking one for it
    // when it had none); Busy for another's in force; Lost otherwise.
    Answer renew(const std::string& table, std::int64_t id, HolderIdentity who, std::string_view session = {});
    // Gives `session`'s hold on one's own lease back; the lease is removed
    // when no other session's hold is in force. True when it was removed (the
    // record is free).
    bool release(const std::string& table, std::int64_t id, HolderIdentity who, std::string_view session = {});
    // Another holder's name when their lease on (table, id) is in force.
    std::optional<std::string> held_by_other(const std::string& table, std::int64_t id, HolderIdentity who) const;
    // Gives back `session`'s holds on every lease of `who` on `table`; the
    // ids of the leases removed (no other session's hold in force).
    std::vector<std::int64_t> release_all_on_table(const std::string& table, HolderIdentity who,
                                                   std::string_view session = {});
    // Removes every lease no longer in force; their keys, each once (the
    // records whose holders stopped renewing are free).
    std::vector<std::pair<std::string, std::int64_t>> take_lapsed();
    // The holder names of every lease in force, whoever holds it.
    std::vector<std::string> names_in_force() const;
    // Removes every lease whose holder differs from `keep`, in force or
    // expired; the removed keys.
    std::vector<std::pair<std::string, std::int64_t>> remove_all_but(HolderIdentity keep);
    // Number of entries, expired ones included (tests).
    std::size_t size() const;

private:
    struct Key {
        std::string table;
        std::int64_t id = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };

    mutable std::mutex mutex_;
    std::unordered_map<Key, Lease, KeyHash> leases_;
    std::function<LeaseClock::time_point()> now_;
};

// The table must be leasable ("'{table}' is not a document that can be
// edited under a lease.", invalid_args, details null) and, unless the actor
// is local, its area writable ("You can look at {area}, but not change it.",
// not_permitted, details null).
std::optional<BoundaryError> check_lease_table(const SessionActor& actor, std::string_view table);

// The open company's lease map (one per Database, made on first use).
LeaseMap& leases(db::Database& db);

// Before an update or delete of (table, id): record_busy naming the holder
// when another identity's lease on it is in force. The table is not checked
// against the leasable list and no lease is taken.
std::optional<BoundaryError> check_record_not_held(const SessionActor& actor, db::Database& db,
                                                   const std::string& table, std::int64_t id);

// Gives back the actor's session's holds on `table`; the ids of the leases
// removed.
std::vector<std::int64_t> release_session_leases(const SessionActor& actor, db::Database& db,
                                                 const std::string& table);

// Removes the leases that lapsed (their holders stopped renewing: a window
// closed, a program killed) and announces each record freed. Called by the
// readers of the notices, so others stop being told the record is edited
// within a poll of the lapse.
void announce_lapsed_leases(db::Database& db);

}  // namespace qv::boundary
