/*
 * Lends the calling thread a copy of the held password for one scope; scopes can nest, since each
 * keeps the content it displaced and puts it back when destroyed.
 */
#include "services/crypto/credential_slot.hpp"

#include <openssl/crypto.h>

namespace qv::crypto {

namespace {

thread_local std::optional<std::string> t_credential_slot;

// The bytes are overwritten before the reset, which alone would release them with the password
// still there.
void wipe_slot_text(std::optional<std::string>& s) {
    if (s && !s->empty()) OPENSSL_cleanse(s->data(), s->size());
    s.reset();
}

}  // namespace

const std::optional<std::string>& credential_slot() { return t_credential_slot; }

CredentialSlotScope::CredentialSlotScope(const SessionKey& key) : previous_(std::move(t_credential_slot)) {
    t_credential_slot = held_encryption_password(key);
}

CredentialSlotScope::~CredentialSlotScope() {
    wipe_slot_text(t_credential_slot);
    t_credential_slot = std::move(previous_);
}

std::unique_ptr<SessionKey> session_data_key() {
    auto key = std::make_unique<SessionKey>();
    if (t_credential_slot) store_session_key(*key, *t_credential_slot);
    return key;
}

}  // namespace qv::crypto
