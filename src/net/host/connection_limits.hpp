// The admission limits of one hosting run: at most `max_total` sessions at
// once, at most `max_per_address` from one IP address, and at most
// `max_attempts` recorded connection attempts per address within `window`.
// Refused connections are closed by the caller before any TLS byte.
//
// One mutex, held only for one admission or one release: no I/O, no other
// lock. Slots keep the limits alive (shared_ptr) past the end of hosting.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace qv::net {

struct ConnectionLimitValues {
    std::size_t max_attempts = 30;
    std::chrono::steady_clock::duration window = std::chrono::seconds(60);
    std::size_t max_total = 64;
    std::size_t max_per_address = 8;
};

class ConnectionLimits;

// One admitted connection's place; given back exactly once, by its
// destructor.
class ConnectionSlot {
public:
    ConnectionSlot(std::shared_ptr<ConnectionLimits> limits, std::string address)
        : limits_(std::move(limits)), address_(std::move(address)) {}
    ~ConnectionSlot();
    ConnectionSlot(const ConnectionSlot&) = delete;
    ConnectionSlot& operator=(const ConnectionSlot&) = delete;
    const std::string& address() const { return address_; }

private:
    std::shared_ptr<ConnectionLimits> limits_;
    std::string address_;
};

class ConnectionLimits : public std::enable_shared_from_this<ConnectionLimits> {
public:
    explicit ConnectionLimits(ConnectionLimitValues values = {}) : values_(values) {}

    // The rate rule (stamps not strictly later than now - window go; with
    // max_attempts left the attempt is refused and not recorded), then the
    // attempt is recorded, then the total and per-address rules. A slot on
    // admission, null on refusal. `address` is the IP text without port.
    std::unique_ptr<ConnectionSlot> admit(const std::string& address, std::chrono::steady_clock::time_point now);

    // Gives one place back: total down (not below 0), the address's count
    // down, the address removed when it was 0 or 1; stamps untouched.
    void release(const std::string& address);

    std::size_t active_total() const;
    std::size_t active_from(const std::string& address) const;

private:
    ConnectionLimitValues values_;
    mutable std::mutex mutex_;
    std::size_t active_total_ = 0;
    std::map<std::string, std::size_t> active_by_address_;
    std::map<std::string, std::deque<std::chrono::steady_clock::time_point>> recent_by_address_;
};

}  // namespace qv::net
