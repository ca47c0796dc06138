// The running LAN host, if any. Empty at start (no host running); the hosting
// commands install a host when hosting starts (`exchange`) and take it out
// when it stops. The host itself (`LanHost`) is defined with the hosting code.
#pragma once

#include "net/locked_shared.hpp"

namespace qv::net {

class LanHost;

class HostState : public LockedShared<LanHost> {
public:
    // The running host, or null; the pointer keeps it alive for the caller.
    std::shared_ptr<LanHost> host() const { return get(); }
    bool running() const { return get() != nullptr; }
};

}  // namespace qv::net
