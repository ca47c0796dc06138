/*
 * Guards one optional password with a mutex, hands out copies, and overwrites the held bytes
 * before they are replaced or dropped.
 */
#include "net/session_key.hpp"

#include <openssl/crypto.h>

namespace qv::net {

namespace {
void wipe(std::optional<std::string>& s) {
    // A plain memset just before the release could be optimised away.
    if (s && !s->empty()) OPENSSL_cleanse(s->data(), s->size());
    s.reset();
}
}  // namespace

std::optional<std::string> SessionKey::get() const {
    std::lock_guard lock(mutex_);
    return password_;
}

bool SessionKey::has_value() const {
    std::lock_guard lock(mutex_);
    return password_.has_value();
}

void SessionKey::set(std::string password) {
    std::lock_guard lock(mutex_);
    wipe(password_);
    password_ = std::move(password);
}

void SessionKey::clear() {
    std::lock_guard lock(mutex_);
    wipe(password_);
}

}  // namespace qv::net
