// The company file's encryption password, held in memory once it has been
// verified in this run. Empty at start. The encryption-password commands fill
// and clear it; commands that store or read encrypted secrets read it. The
// value is a secret: it is never logged, and clearing overwrites it.
#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace qv::net {

class SessionKey {
public:
    SessionKey() = default;
    ~SessionKey() { clear(); }
    SessionKey(const SessionKey&) = delete;
    SessionKey& operator=(const SessionKey&) = delete;

    // A copy of the held password, or none.
    std::optional<std::string> get() const;
    bool has_value() const;
    void set(std::string password);
    // Forgets the password, overwriting the held bytes first.
    void clear();

private:
    mutable std::mutex mutex_;
    std::optional<std::string> password_;
};

}  // namespace qv::net
