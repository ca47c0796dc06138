/*
 * Keeps one password and the last key derived from it behind a mutex, tied together by a
 * generation counter. Storing and clearing both go through one wipe that raises the counter, so a
 * key from an earlier password no longer matches. A key lookup copies the password under the lock,
 * derives outside it, then locks again to keep the result.
 */
#include "services/crypto/session_key.hpp"

#include <utility>

namespace qv::crypto {

SessionKey::~SessionKey() {
    std::lock_guard lock(mutex_);
    wipe_locked();
}

// The caller must already hold mutex_; it is not recursive, so locking again here would deadlock.
void SessionKey::wipe_locked() {
    if (password_) wipe(*password_);
    password_.reset();
    wipe(cached_salt_);
    cached_salt_.clear();
    cached_key_ = FieldKey{};
    cached_generation_.reset();
    ++generation_;
}

void SessionKey::set(std::string password) {
    std::lock_guard lock(mutex_);
    wipe_locked();
    password_.emplace(std::move(password));
}

void SessionKey::clear() {
    std::lock_guard lock(mutex_);
    wipe_locked();
}

bool SessionKey::has_value() const {
    std::lock_guard lock(mutex_);
    return password_.has_value();
}

std::optional<std::string> SessionKey::get() const {
    std::lock_guard lock(mutex_);
    return password_;
}

std::uint64_t SessionKey::derivation_count() const {
    std::lock_guard lock(mutex_);
    return derivations_;
}

std::optional<std::expected<FieldKey, std::string>> SessionKey::field_key(std::string_view salt) const {
    std::string password;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        if (!password_) return std::nullopt;
        // An empty optional equals no number, so before the first kept derivation even an empty
        // salt misses.
        if (cached_generation_ == generation_ && cached_salt_ == salt) {
            return std::expected<FieldKey, std::string>(cached_key_);
        }
        password = *password_;
        generation = generation_;
        ++derivations_;
    }
    auto derived = derive_field_key(password, salt);
    wipe(password);
    if (derived) {
        std::lock_guard lock(mutex_);
        // Keep it only when the password was not replaced meanwhile.
        if (generation == generation_) {
            wipe(cached_salt_);
            cached_salt_.assign(salt);
            cached_key_ = *derived;
            cached_generation_ = generation;
        }
    }
    // A key whose password was replaced meanwhile is still returned, only not kept.
    return derived;
}

void store_session_key(SessionKey& key, std::string password) { key.set(std::move(password)); }

std::optional<std::string> held_encryption_password(const SessionKey& key) { return key.get(); }

}  // namespace qv::crypto
