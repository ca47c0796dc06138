// This program's connection to a LAN host when it works as a client. Not
// connected at start; the client commands connect, sign in and disconnect.
// The connection itself (`ClientConnection`) is defined with the client code.
#pragma once

#include <memory>
#include <mutex>

namespace qv::net {

class ClientConnection;

class ClientState {
public:
    ClientState() = default;
    ClientState(const ClientState&) = delete;
    ClientState& operator=(const ClientState&) = delete;

    // The current connection, or null when not connected.
    std::shared_ptr<ClientConnection> connection() const {
        std::lock_guard lock(mutex_);
        return connection_;
    }
    bool connected() const { return connection() != nullptr; }
    // Installs `c` (null: disconnected) and returns the previous one.
    std::shared_ptr<ClientConnection> exchange(std::shared_ptr<ClientConnection> c) {
        std::lock_guard lock(mutex_);
        connection_.swap(c);
        return c;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<ClientConnection> connection_;
};

}  // namespace qv::net
