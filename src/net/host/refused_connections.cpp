/*
 * Refused sockets wait in a queue ordered by deadline, so closing and asking for the next deadline
 * look only at its front, while a count per address enforces each one's share.
 */
#include "net/host/refused_connections.hpp"

#include <unistd.h>

namespace qv::net {

RefusedConnections::~RefusedConnections() {
    for (const Held& h : held_) ::close(h.fd);
}

void RefusedConnections::refuse(int fd, const std::string& address, Clock::time_point now) {
    auto it = by_address_.find(address);
    const std::size_t mine = it == by_address_.end() ? 0 : it->second;
    // A hold of zero or less turns holding off, and the socket is closed at once.
    if (held_.size() >= max_held_ || mine >= max_per_address_ || hold_ <= Clock::duration::zero()) {
        ::close(fd);
        return;
    }
    // A clock stepped back must not put a later deadline before an earlier one.
    const Clock::time_point due = held_.empty() || now + hold_ > held_.back().due ? now + hold_ : held_.back().due;
    held_.push_back(Held{due, fd, address});
    ++by_address_[address];
}

void RefusedConnections::close_due(Clock::time_point now) {
    while (!held_.empty() && !(held_.front().due > now)) {
        ::close(held_.front().fd);
        // Must come before pop_front(), which destroys the address passed here.
        forget(held_.front().address);
        held_.pop_front();
    }
}

std::optional<RefusedConnections::Clock::time_point> RefusedConnections::next_due() const {
    if (held_.empty()) return std::nullopt;
    return held_.front().due;
}

std::size_t RefusedConnections::held_from(const std::string& address) const {
    auto it = by_address_.find(address);
    return it == by_address_.end() ? 0 : it->second;
}

void RefusedConnections::forget(const std::string& address) {
    auto it = by_address_.find(address);
    if (it == by_address_.end()) return;
    // Dropping the entry with its last socket keeps the map to addresses held now, rather than
    // growing with every address ever refused.
    if (it->second <= 1) by_address_.erase(it);
    else --it->second;
}

}  // namespace qv::net
