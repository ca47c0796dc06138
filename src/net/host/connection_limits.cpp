/*
 * Does the bookkeeping that decides whether a connection gets a place, keeps it or loses it to a
 * newer one. An admission records the attempt, checks the limits and hands out a slot; the slot
 * then reports its waits, greeting and sign-in by ticket, and its destructor gives the place back.
 * The counters, `waiting_` and `places_` describe the same places and change together under one
 * mutex. That mutex is not recursive: helpers that take no lock of their own need it held by their
 * caller, and must not call the ones that lock.
 */
#include "net/host/connection_limits.hpp"

#include <algorithm>

namespace qv::net {

ConnectionSlot::~ConnectionSlot() {
    if (limits_) limits_->release_slot(ticket_, address_);
}

// A slot without limits answers true, as one that was never evicted.
bool ConnectionSlot::waiting_for_peer(std::chrono::steady_clock::time_point now, bool advanced) {
    return limits_ ? limits_->mark_wait(ticket_, now, true, advanced) : true;
}

bool ConnectionSlot::peer_acted(std::chrono::steady_clock::time_point now) {
    return limits_ ? limits_->mark_wait(ticket_, now, false, false) : true;
}

bool ConnectionSlot::greeted() { return limits_ ? limits_->mark_greeted(ticket_) : true; }

void ConnectionSlot::signed_in() {
    if (limits_) limits_->mark_signed_in(ticket_);
}

bool ConnectionSlot::evicted() const { return limits_ && limits_->is_evicted(ticket_); }

bool ConnectionLimits::record_attempt(const std::string& address, std::chrono::steady_clock::time_point now) {
    // An attempt exactly one window old no longer counts: with 60 s, a stamp made at second 0 is
    // dropped at second 60.
    auto& stamps = recent_by_address_[address];
    while (!stamps.empty() && !(stamps.front() > now - values_.window)) stamps.pop_front();
    // Because a refused attempt leaves no stamp, an address that keeps trying gets through again
    // once its oldest stamp ages out.
    if (stamps.size() >= values_.max_attempts) return false;  // not recorded
    stamps.push_back(now);
    return true;
}

bool ConnectionLimits::address_full(const std::string& address) const {
    auto it = active_by_address_.find(address);
    return it != active_by_address_.end() && it->second >= values_.max_per_address;
}

bool ConnectionLimits::pool_full() const {
    // The smaller bound applies to unsigned places: with the defaults, 16 of them fill the pool
    // even though the total is far below 64.
    return active_total_ >= values_.max_total || active_unsigned_ >= std::min(values_.max_unsigned, values_.max_total);
}

// Checks no limit itself, so callers do that first under the same lock. `shared_from_this` needs
// the limits to be owned by a shared_ptr. Tickets only grow and are appended, which keeps
// `waiting_` oldest first.
std::unique_ptr<ConnectionSlot> ConnectionLimits::take_place(const std::string& address) {
    ++active_by_address_[address];
    ++active_total_;
    ++active_unsigned_;
    count_unsigned(address, true);
    const std::uint64_t ticket = next_ticket_++;
    // No grace runs yet: it counts from the host's first wait for the peer.
    places_.emplace(ticket, Place{address, Stage::Waiting, std::nullopt, {}, {}});
    waiting_.push_back(ticket);
    return std::make_unique<ConnectionSlot>(shared_from_this(), address, ticket);
}

// Lowers the total and the address's count only; the unsigned counts are the caller's to adjust,
// since a signed-in place has already left them.
void ConnectionLimits::give_back(const std::string& address) {
    if (active_total_ > 0) --active_total_;
    auto it = active_by_address_.find(address);
    if (it == active_by_address_.end()) return;
    if (it->second <= 1) active_by_address_.erase(it);
    else --it->second;
}

std::unique_ptr<ConnectionSlot> ConnectionLimits::admit(const std::string& address,
                                                        std::chrono::steady_clock::time_point now) {
    std::lock_guard lock(mutex_);
    // The attempt is spent before the other rules are checked, so a newcomer turned away by a full
    // pool has still used one.
    if (!record_attempt(address, now)) return nullptr;
    if (pool_full() || address_full(address)) return nullptr;
    return take_place(address);
}

void ConnectionLimits::count_unsigned(const std::string& address, bool up) {
    if (up) {
        ++unsigned_by_address_[address];
        return;
    }
    auto it = unsigned_by_address_.find(address);
    if (it == unsigned_by_address_.end()) return;
    if (it->second <= 1) unsigned_by_address_.erase(it);
    else --it->second;
}

bool ConnectionLimits::overstayed(const Place& place, std::chrono::steady_clock::time_point now) const {
    if (!place.waiting_since) return false;  // the host works, or has not waited for it yet
    const auto current = now - *place.waiting_since;
    // `waited` already includes the spans in `this_wait`, so the two are tested apart. With the
    // defaults, 60 ms before a pause plus 40 ms now reaches the grace; 1950 ms in earlier waits
    // plus 50 ms now reaches the cap.
    return place.this_wait + current >= values_.peer_grace || place.waited + current >= values_.peer_wait_cap;
}

std::optional<std::uint64_t> ConnectionLimits::eviction_candidate(std::chrono::steady_clock::time_point now) const {
    std::optional<std::uint64_t> best;
    std::size_t best_held = 0;
    for (const std::uint64_t ticket : waiting_) {  // oldest first: a later one must hold more to go first
        const Place& place = places_.at(ticket);
        if (!overstayed(place, now)) continue;
        const auto it = unsigned_by_address_.find(place.address);
        const std::size_t held = it == unsigned_by_address_.end() ? 0 : it->second;
        // The strict comparison leaves a tie with the older connection. If overstayed peers come
        // from an address holding 3 places and another holding 5, the oldest overstayed one of the
        // second goes.
        if (!best || held > best_held) {
            best = ticket;
            best_held = held;
        }
    }
    return best;
}

// The answer is only a forecast: the lock is released on return, so admit_making_room checks
// everything again.
ConnectionLimits::Room ConnectionLimits::room_for_newcomer(std::chrono::steady_clock::time_point now) const {
    std::lock_guard lock(mutex_);
    if (!pool_full()) return Room::Admit;
    if (eviction_candidate(now)) return Room::Admit;
    if (active_unsigned_ == 0 && active_total_ >= values_.max_total) return Room::Refuse;
    return Room::Wait;
}

ConnectionLimits::Admission ConnectionLimits::admit_making_room(const std::string& address,
                                                                std::chrono::steady_clock::time_point now) {
    std::lock_guard lock(mutex_);
    Admission out;
    // Both rules are tested before any eviction, so a newcomer barred by its own address costs
    // nobody a place.
    if (!record_attempt(address, now) || address_full(address)) return out;
    if (pool_full()) {
        const auto candidate = eviction_candidate(now);
        if (!candidate) return out;
        const std::uint64_t victim = *candidate;
        waiting_.remove(victim);
        Place& place = places_.at(victim);
        // The entry stays in `places_` as Evicted: the victim's slot learns of it at its next
        // report, and its destructor does not give the place back a second time.
        place.stage = Stage::Evicted;
        if (active_unsigned_ > 0) --active_unsigned_;
        count_unsigned(place.address, false);
        auto& evictions = evicted_by_address_[place.address];
        while (!evictions.empty() && !(evictions.front() > now - values_.window)) evictions.pop_front();
        evictions.push_back(now);
        give_back(place.address);
        out.evicted = victim;
        if (pool_full()) return out;  // signed-in users hold every other place
    }
    out.slot = take_place(address);
    return out;
}

void ConnectionLimits::release(const std::string& address) {
    std::lock_guard lock(mutex_);
    give_back(address);
}

void ConnectionLimits::release_slot(std::uint64_t ticket, const std::string& address) {
    std::lock_guard lock(mutex_);
    auto it = places_.find(ticket);
    if (it == places_.end()) {
        give_back(address);
        return;
    }
    // Copied before the erase, which invalidates `it`.
    const Stage stage = it->second.stage;
    places_.erase(it);
    if (stage == Stage::Evicted) return;  // given back when it was evicted
    if (stage == Stage::Waiting) waiting_.remove(ticket);
    // A signed-in place left the unsigned counts in mark_signed_in; lowering them here too would
    // count it twice.
    if (stage != Stage::SignedIn) {
        if (active_unsigned_ > 0) --active_unsigned_;
        count_unsigned(address, false);
    }
    give_back(address);
}

bool ConnectionLimits::mark_wait(std::uint64_t ticket, std::chrono::steady_clock::time_point now, bool begins,
                                 bool advanced) {
    std::lock_guard lock(mutex_);
    auto it = places_.find(ticket);
    if (it == places_.end()) return true;
    Place& place = it->second;
    if (place.stage == Stage::Evicted) return false;
    if (place.stage != Stage::Waiting) return true;  // greeted: its waits no longer count
    if (place.waiting_since) {  // the wait so far ends here (a pause, or a wait begun twice)
        // Clamped because a `now` earlier than the start would otherwise shorten the recorded
        // waits.
        const auto span = std::max(now - *place.waiting_since, std::chrono::steady_clock::duration::zero());
        place.this_wait += span;
        place.waited += span;
        place.waiting_since.reset();
    }
    if (begins) {
        // Runs after the previous wait was added to `waited`, so progress renews the grace but
        // never the cap. A wait from 0 to 30 ms, resumed at 50 ms, reaches a 100 ms grace at 120
        // ms; if the exchange advanced, at 150 ms.
        if (advanced) place.this_wait = {};
        place.waiting_since = now;
    }
    return true;
}

bool ConnectionLimits::mark_greeted(std::uint64_t ticket) {
    std::lock_guard lock(mutex_);
    auto it = places_.find(ticket);
    if (it == places_.end()) return true;
    if (it->second.stage == Stage::Evicted) return false;
    // A greeted place leaves the eviction list but still counts as unsigned until the sign-in.
    if (it->second.stage == Stage::Waiting) {
        waiting_.remove(ticket);
        it->second.stage = Stage::Greeted;
    }
    return true;
}

void ConnectionLimits::mark_signed_in(std::uint64_t ticket) {
    std::lock_guard lock(mutex_);
    auto it = places_.find(ticket);
    // Stopping on SignedIn makes a repeated call harmless, and an evicted place has already left
    // the counts.
    if (it == places_.end() || it->second.stage == Stage::Evicted || it->second.stage == Stage::SignedIn) return;
    if (it->second.stage == Stage::Waiting) waiting_.remove(ticket);
    it->second.stage = Stage::SignedIn;
    if (active_unsigned_ > 0) --active_unsigned_;
    count_unsigned(it->second.address, false);
}

bool ConnectionLimits::is_evicted(std::uint64_t ticket) const {
    std::lock_guard lock(mutex_);
    auto it = places_.find(ticket);
    return it != places_.end() && it->second.stage == Stage::Evicted;
}

std::size_t ConnectionLimits::active_total() const {
    std::lock_guard lock(mutex_);
    return active_total_;
}

std::size_t ConnectionLimits::active_from(const std::string& address) const {
    std::lock_guard lock(mutex_);
    auto it = active_by_address_.find(address);
    return it == active_by_address_.end() ? 0 : it->second;
}

std::size_t ConnectionLimits::active_unsigned() const {
    std::lock_guard lock(mutex_);
    return active_unsigned_;
}

std::size_t ConnectionLimits::unsigned_from(const std::string& address) const {
    std::lock_guard lock(mutex_);
    auto it = unsigned_by_address_.find(address);
    return it == unsigned_by_address_.end() ? 0 : it->second;
}

std::size_t ConnectionLimits::queue_rank(const std::string& address,
                                         std::chrono::steady_clock::time_point now) const {
    std::lock_guard lock(mutex_);
    std::size_t rank = 0;
    // An address with 2 unsigned places and 3 evictions inside the window ranks 5; its signed-in
    // connections add nothing. Expired evictions are skipped rather than removed, as this function
    // is const.
    if (auto it = unsigned_by_address_.find(address); it != unsigned_by_address_.end()) rank += it->second;
    if (auto it = evicted_by_address_.find(address); it != evicted_by_address_.end())
        rank += static_cast<std::size_t>(std::count_if(it->second.begin(), it->second.end(),
                                                       [&](const auto& at) { return at > now - values_.window; }));
    return rank;
}

std::size_t ConnectionLimits::active_signed_in() const {
    std::lock_guard lock(mutex_);
    // The min keeps the unsigned subtraction from wrapping, as `release` lowers the total without
    // touching the unsigned count.
    return active_total_ - std::min(active_unsigned_, active_total_);
}

}  // namespace qv::net
