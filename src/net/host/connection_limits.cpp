#include "net/host/connection_limits.hpp"

#include <algorithm>

namespace qv::net {

ConnectionSlot::~ConnectionSlot() {
    if (limits_) limits_->release_slot(ticket_, address_);
}

bool ConnectionSlot::listening(std::chrono::steady_clock::time_point now) {
    return limits_ ? limits_->mark_waiting(ticket_, now, false) : true;
}

bool ConnectionSlot::heard(std::chrono::steady_clock::time_point now) {
    return limits_ ? limits_->mark_waiting(ticket_, now, true) : true;
}

bool ConnectionSlot::greeted() { return limits_ ? limits_->mark_greeted(ticket_) : true; }

void ConnectionSlot::signed_in() {
    if (limits_) limits_->mark_signed_in(ticket_);
}

bool ConnectionSlot::evicted() const { return limits_ && limits_->is_evicted(ticket_); }

bool ConnectionLimits::record_attempt(const std::string& address, std::chrono::steady_clock::time_point now) {
    auto& stamps = recent_by_address_[address];
    while (!stamps.empty() && !(stamps.front() > now - values_.window)) stamps.pop_front();
    if (stamps.size() >= values_.max_attempts) return false;  // not recorded
    stamps.push_back(now);
    return true;
}

bool ConnectionLimits::address_full(const std::string& address) const {
    auto it = active_by_address_.find(address);
    return it != active_by_address_.end() && it->second >= values_.max_per_address;
}

bool ConnectionLimits::pool_full() const {
    return active_total_ >= values_.max_total || active_unsigned_ >= std::min(values_.max_unsigned, values_.max_total);
}

std::unique_ptr<ConnectionSlot> ConnectionLimits::take_place(const std::string& address) {
    ++active_by_address_[address];
    ++active_total_;
    ++active_unsigned_;
    const std::uint64_t ticket = next_ticket_++;
    // No grace runs yet: they count from listening, not from admission.
    places_.emplace(ticket, Place{address, Stage::Waiting, std::nullopt, std::nullopt});
    waiting_.push_back(ticket);
    return std::make_unique<ConnectionSlot>(shared_from_this(), address, ticket);
}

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
    if (!record_attempt(address, now)) return nullptr;
    if (pool_full() || address_full(address)) return nullptr;
    return take_place(address);
}

std::optional<std::uint64_t> ConnectionLimits::eviction_candidate(std::chrono::steady_clock::time_point now) const {
    std::optional<std::uint64_t> heard;
    for (const std::uint64_t ticket : waiting_) {  // oldest first
        const Place& place = places_.at(ticket);
        if (!place.listening_since) continue;  // the host has not listened for it yet
        if (!place.heard_since) {
            if (now - *place.listening_since >= values_.unheard_grace) return ticket;
        } else if (!heard && now - *place.heard_since >= values_.heard_grace) {
            heard = ticket;
        }
    }
    return heard;
}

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
    if (!record_attempt(address, now) || address_full(address)) return out;
    if (pool_full()) {
        const auto candidate = eviction_candidate(now);
        if (!candidate) return out;
        const std::uint64_t victim = *candidate;
        waiting_.remove(victim);
        Place& place = places_.at(victim);
        place.stage = Stage::Evicted;
        if (active_unsigned_ > 0) --active_unsigned_;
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
    const Stage stage = it->second.stage;
    places_.erase(it);
    if (stage == Stage::Evicted) return;  // given back when it was evicted
    if (stage == Stage::Waiting) waiting_.remove(ticket);
    if (stage != Stage::SignedIn && active_unsigned_ > 0) --active_unsigned_;
    give_back(address);
}

bool ConnectionLimits::mark_waiting(std::uint64_t ticket, std::chrono::steady_clock::time_point now, bool heard) {
    std::lock_guard lock(mutex_);
    auto it = places_.find(ticket);
    if (it == places_.end()) return true;
    if (it->second.stage == Stage::Evicted) return false;
    if (!it->second.listening_since) it->second.listening_since = now;
    if (heard && !it->second.heard_since) it->second.heard_since = now;
    return true;
}

bool ConnectionLimits::mark_greeted(std::uint64_t ticket) {
    std::lock_guard lock(mutex_);
    auto it = places_.find(ticket);
    if (it == places_.end()) return true;
    if (it->second.stage == Stage::Evicted) return false;
    if (it->second.stage == Stage::Waiting) {
        waiting_.remove(ticket);
        it->second.stage = Stage::Greeted;
    }
    return true;
}

void ConnectionLimits::mark_signed_in(std::uint64_t ticket) {
    std::lock_guard lock(mutex_);
    auto it = places_.find(ticket);
    if (it == places_.end() || it->second.stage == Stage::Evicted || it->second.stage == Stage::SignedIn) return;
    if (it->second.stage == Stage::Waiting) waiting_.remove(ticket);
    it->second.stage = Stage::SignedIn;
    if (active_unsigned_ > 0) --active_unsigned_;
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

std::size_t ConnectionLimits::active_signed_in() const {
    std::lock_guard lock(mutex_);
    return active_total_ - std::min(active_unsigned_, active_total_);
}

}  // namespace qv::net
