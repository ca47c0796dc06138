// This program's connection to a LAN host when it works as a client. Not
// connected at start; the client commands install a connection (`exchange`)
// and drop it. The connection itself (`ClientConnection`) is defined with the
// client code.
#pragma once

#include "net/locked_shared.hpp"

namespace qv::net {

class ClientConnection;

class ClientState : public LockedShared<ClientConnection> {
public:
    // The current connection, or null when not connected.
    std::shared_ptr<ClientConnection> connection() const { return get(); }
    bool connected() const { return get() != nullptr; }
};

}  // namespace qv::net
