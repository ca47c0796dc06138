/*
 * Keeps the waiting sockets of each address in a queue, oldest first, and names each such address
 * once in a list of turns. An address is in turns_ exactly while its queue has a socket, and held_
 * is the sum of the queue lengths; hold() and next() must keep all three in step.
 */
#include "net/host/newcomers.hpp"

#include <unistd.h>

#include <algorithm>

namespace qv::net {

Newcomers::~Newcomers() {
    for (const auto& [address, fds] : by_address_)
        for (const int fd : fds) ::close(fd);
}

void Newcomers::give_up(int fd, const std::string& address) {
    if (let_go_) let_go_(fd, address);
    else ::close(fd);
}

void Newcomers::hold(int fd, const std::string& address) {
    auto& mine = by_address_[address];
    if (mine.size() >= max_per_address_) {
        if (mine.empty()) by_address_.erase(address);
        give_up(fd, address);
        return;
    }
    if (held_ >= max_held_) {
        auto most = std::max_element(by_address_.begin(), by_address_.end(),
                                     [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); });
        // With queues of 3 and 2 the newcomer is let go; with 3 and 1 the longer loses its latest
        // and both end at 2.
        if (most->second.size() <= mine.size() + 1) {
            if (mine.empty()) by_address_.erase(address);
            give_up(fd, address);
            return;
        }
        // This queue holds at least two, so it never empties here and its turn stays valid.
        give_up(most->second.back(), most->first);
        most->second.pop_back();
        --held_;
    }
    if (mine.empty()) turns_.push_back(address);
    mine.push_back(fd);
    ++held_;
}

std::optional<Newcomers::Newcomer> Newcomers::next(const std::function<std::size_t(const std::string&)>& rank) {
    if (turns_.empty()) return std::nullopt;
    auto turn = turns_.begin();
    if (turns_.size() > 1) {
        std::size_t least = rank(*turn);
        for (auto it = std::next(turns_.begin()); it != turns_.end() && least > 0; ++it) {
            const std::size_t h = rank(*it);
            if (h < least) {
                least = h;
                turn = it;
            }
        }
    }
    // Copied, because the erase destroys the string in the list.
    const std::string address = *turn;
    turns_.erase(turn);
    auto it = by_address_.find(address);
    Newcomer out{it->second.front(), address};
    it->second.pop_front();
    --held_;
    if (it->second.empty()) by_address_.erase(it);
    else turns_.push_back(address);  // its next one waits a whole round
    return out;
}

}  // namespace qv::net
