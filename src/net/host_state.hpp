// The running LAN host, if any. Empty at start (no host running); the hosting
// commands put a host in when hosting starts and take it out when it stops.
// The host itself (`LanHost`) is defined with the hosting code.
#pragma once

#include <memory>
#include <mutex>

namespace qv::net {

class LanHost;

class HostState {
public:
    HostState() = default;
    HostState(const HostState&) = delete;
    HostState& operator=(const HostState&) = delete;

    // The running host, or null. The shared pointer keeps the host alive for
    // the caller even if hosting stops meanwhile.
    std::shared_ptr<LanHost> host() const {
        std::lock_guard lock(mutex_);
        return host_;
    }
    bool running() const { return host() != nullptr; }
    // Installs `h` (null: no host) and returns the previous one.
    std::shared_ptr<LanHost> exchange(std::shared_ptr<LanHost> h) {
        std::lock_guard lock(mutex_);
        host_.swap(h);
        return h;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<LanHost> host_;
};

}  // namespace qv::net
