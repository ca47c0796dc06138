// The encryption password held for this run, with the key derived from it.
#pragma once

#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "services/crypto/field_key.hpp"

namespace qv::crypto {

// A managed state: the company's encryption password once the user has given
// it in this run (empty at start; nothing writes it anywhere), and the key last
// derived from it. Deriving costs tens of milliseconds, so the key for one salt
// is kept beside the password and reused until the password or the salt
// changes. Replacing or clearing the password wipes the old password and key.
//
// The mutex is held only to copy or replace the password and the key; key
// derivation runs outside it. Thread-safe.
class SessionKey {
public:
    SessionKey() = default;
    ~SessionKey();
    SessionKey(const SessionKey&) = delete;
    SessionKey& operator=(const SessionKey&) = delete;

    // Replaces the held password (store_session_key).
    void set(std::string password);
    // Forgets the password and the key, overwriting their bytes first.
    void clear();
    bool has_value() const;
    // A copy of the held password, or none (held_encryption_password).
    std::optional<std::string> get() const;

    // The key for `salt`: none when no password is held; else the kept key
    // when it was derived from this password and salt, else a fresh
    // derivation (kept for next time), or derive_field_key's error text.
    std::optional<std::expected<FieldKey, std::string>> field_key(std::string_view salt) const;

    // Number of derivations this object has run (for tests and measurements).
    std::uint64_t derivation_count() const;

private:
    void wipe_locked();

    mutable std::mutex mutex_;
    std::optional<std::string> password_;
    std::uint64_t generation_ = 0;  // raised on every store/clear

    // The kept key; valid when `cached_generation_` equals `generation_`.
    mutable std::optional<std::uint64_t> cached_generation_;
    mutable std::string cached_salt_;
    mutable FieldKey cached_key_;
    mutable std::uint64_t derivations_ = 0;
};

// Replaces the held password with `password`.
void store_session_key(SessionKey& key, std::string password);
// A copy of the held password, or none.
std::optional<std::string> held_encryption_password(const SessionKey& key);

}  // namespace qv::crypto
