// This program's connection to a LAN host when it works as a client. Not
// connected at start; the client commands install a connection (`exchange`)
// and drop it. The connection itself (`ClientConnection`) is defined with the
// client code.
//
// Beside the connection it keeps why the last session ended by itself (the
// host stopped answering, a reply it could not use), so that every relayed
// command after that says so and how to sign in again, until a sign-in or a
// disconnect installs or drops a connection on purpose.
//
// It also keeps the program's account of its requests on the wire: a request
// that may change the books whose answer was lost with the connection stays
// here (for the sign-in it was sent under) until the host's answer to it is
// read. At the next sign-in the client asks the host what became of each and
// tells the user once; the same request sent again (the same command and
// arguments under that sign-in, as when Save is pressed again) goes with the
// same id, so the host answers it as it did the first time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

    // A request whose answer was lost on the wire.
    struct LostRequest {
        std::uint64_t id = 0;
        std::string command;
        std::string fingerprint;  // the command and its arguments, as the host compares them
        std::string login;        // the sign-in it was sent under
        bool told = false;        // the host was asked about it and the user told
    };
    // The most kept; the oldest go first.
    static constexpr std::size_t kLostKept = 64;

    // The sign-in that relayed requests go under (set by the sign-in).
    void set_login(std::string login) {
        std::lock_guard lock(mutex_);
        login_ = std::move(login);
    }
    std::string login() const {
        std::lock_guard lock(mutex_);
        return login_;
    }

    // Keeps a request whose answer was lost (once per id).
    void note_lost(LostRequest r) {
        std::lock_guard lock(mutex_);
        for (const LostRequest& l : lost_) {
            if (l.id == r.id && l.login == r.login) return;
        }
        lost_.push_back(std::move(r));
        if (lost_.size() > kLostKept) lost_.erase(lost_.begin());
    }
    // The lost requests of `login` the user has not been told about.
    std::vector<LostRequest> untold(std::string_view login) const {
        std::lock_guard lock(mutex_);
        std::vector<LostRequest> out;
        for (const LostRequest& l : lost_) {
            if (l.login == login && !l.told) out.push_back(l);
        }
        return out;
    }
    void mark_told(std::string_view login, const std::vector<std::uint64_t>& ids) {
        std::lock_guard lock(mutex_);
        for (LostRequest& l : lost_) {
            if (l.login == login && std::find(ids.begin(), ids.end(), l.id) != ids.end()) l.told = true;
        }
    }
    // The id a lost request of `login` with this fingerprint went with; none
    // when there is no such request.
    std::optional<std::uint64_t> lost_id(std::string_view login, std::string_view fingerprint) const {
        std::lock_guard lock(mutex_);
        for (const LostRequest& l : lost_) {
            if (l.login == login && l.fingerprint == fingerprint) return l.id;
        }
        return std::nullopt;
    }
    // The host's answer to request `id` of `login` was read: no longer lost.
    void answered(std::string_view login, std::uint64_t id) {
        std::lock_guard lock(mutex_);
        std::erase_if(lost_, [&](const LostRequest& l) { return l.id == id && l.login == login; });
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<ClientConnection> value_;
    std::string ended_words_;
    std::string login_;
    std::vector<LostRequest> lost_;
};

}  // namespace qv::net
