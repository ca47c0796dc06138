// Connections the accept loop has taken from the system's backlog but not
// yet admitted, while the unsigned pool is full. Held here rather than left
// in the backlog, so that quiet peers connecting again and again never fill
// it (a full backlog drops a real client's connect, which its system tries
// again only a second or more later), and handed out one address at a time:
// the address of the lowest rank first (the places it holds in the unsigned
// pool and its peers recently cut off for silence), in turn among equals.
// So while others wait, an address gets no more than its share of the pool
// (one connecting as fast as it is closed waits behind every address that
// holds fewer and was cut off less), and alone it still gets every place. Used by the accept thread alone (no lock); the destructor
// closes every socket still held.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace qv::net {

class Newcomers {
public:
    struct Newcomer {
        int fd = -1;
        std::string address;
    };
    // What becomes of a newcomer the room lets go (over its address's limit,
    // or making room): the socket is the callee's. By default it is closed.
    using LetGo = std::function<void(int fd, const std::string& address)>;
    // At most `max_held` in all and `max_per_address` from one address.
    Newcomers(std::size_t max_held, std::size_t max_per_address, LetGo let_go = nullptr)
        : max_held_(max_held), max_per_address_(max_per_address), let_go_(std::move(let_go)) {}
    ~Newcomers();
    Newcomers(const Newcomers&) = delete;
    Newcomers& operator=(const Newcomers&) = delete;

    // Holds `fd` (its socket is this room's from here). An address that has
    // max_per_address waiting has its newcomer let go; when the room is full,
    // the latest newcomer of the address holding the most is let go to make
    // room, or this one when its address would then hold as many.
    void hold(int fd, const std::string& address);
    // The next newcomer (the caller owns its socket): of the addresses of
    // least `rank`, the first in turn. None when empty.
    std::optional<Newcomer> next(const std::function<std::size_t(const std::string&)>& rank);
    bool empty() const { return held_ == 0; }
    std::size_t size() const { return held_; }

private:
    std::size_t max_held_;
    std::size_t max_per_address_;
    LetGo let_go_;
    std::size_t held_ = 0;
    std::map<std::string, std::deque<int>> by_address_;
    std::deque<std::string> turns_;  // every address holding one, the next first

    void give_up(int fd, const std::string& address);
};

}  // namespace qv::net
