// This program's connection to a LAN host when it works as a client. Not
// connected at start; the client commands install a connection (`exchange`)
// and drop it. The connection itself (`ClientConnection`) is defined with the
// client code.
//
// Beside the connection it keeps why the last session ended by itself (the
// host stopped answering, a reply it could not use), so that every relayed
// command after that says so and how to sign in again, until a sign-in or a
// disconnect installs or drops a connection on purpose.
#pragma once

#include <memory>
#include <mutex>
#include <string>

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
        return value_;
    }
    bool connected() const { return connection() != nullptr; }

    // Installs `c` (null: none) and returns the previous connection; forgets
    // why an earlier session ended.
    std::shared_ptr<ClientConnection> exchange(std::shared_ptr<ClientConnection> c) {
        std::lock_guard lock(mutex_);
        value_.swap(c);
        ended_words_.clear();
        return c;
    }

    // Drops `expected` when it is still the connection, and keeps `words` as
    // the answer of every relayed command until the next `exchange`; true
    // when it was dropped (a connection installed meanwhile is left alone,
    // and so are its words).
    bool end_if(const std::shared_ptr<ClientConnection>& expected, std::string words) {
        std::lock_guard lock(mutex_);
        if (value_ != expected) return false;
        value_.reset();
        ended_words_ = std::move(words);
        return true;
    }

    // Why the last session ended by itself; empty when no session did since
    // the last `exchange` (never signed in, signed in, or disconnected).
    std::string ended_words() const {
        std::lock_guard lock(mutex_);
        return ended_words_;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<ClientConnection> value_;
    std::string ended_words_;
};

}  // namespace qv::net
