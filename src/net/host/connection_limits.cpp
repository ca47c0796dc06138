#include "net/host/connection_limits.hpp"

namespace qv::net {

ConnectionSlot::~ConnectionSlot() {
    if (limits_) limits_->release(address_);
}

std::unique_ptr<ConnectionSlot> ConnectionLimits::admit(const std::string& address,
                                                        std::chrono::steady_clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto& stamps = recent_by_address_[address];
    while (!stamps.empty() && !(stamps.front() > now - values_.window)) stamps.pop_front();
    if (stamps.size() >= values_.max_attempts) return nullptr;  // not recorded
    stamps.push_back(now);
    if (active_total_ >= values_.max_total) return nullptr;
    auto it = active_by_address_.find(address);
    if (it != active_by_address_.end() && it->second >= values_.max_per_address) return nullptr;
    if (it == active_by_address_.end()) active_by_address_.emplace(address, 1);
    else ++it->second;
    ++active_total_;
    return std::make_unique<ConnectionSlot>(shared_from_this(), address);
}

void ConnectionLimits::release(const std::string& address) {
    std::lock_guard lock(mutex_);
    if (active_total_ > 0) --active_total_;
    auto it = active_by_address_.find(address);
    if (it == active_by_address_.end()) return;
    if (it->second <= 1) active_by_address_.erase(it);
    else --it->second;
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

}  // namespace qv::net
