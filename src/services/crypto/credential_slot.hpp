// The per-thread credential slot of the LAN host: for the length of one
// remote handler call, the session thread holds a copy of the encryption
// password the host's user entered in this run. Every other thread's slot
// stays empty. Sessions never see each other's slots (thread-local, no lock).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "services/crypto/session_key.hpp"

namespace qv::crypto {

// This thread's slot (read-only view).
const std::optional<std::string>& credential_slot();

// Fills this thread's slot with a copy of `key`'s password for its lifetime
// and puts the previous content back afterwards (wiping the copy).
class CredentialSlotScope {
public:
    explicit CredentialSlotScope(const SessionKey& key);
    ~CredentialSlotScope();
    CredentialSlotScope(const CredentialSlotScope&) = delete;
    CredentialSlotScope& operator=(const CredentialSlotScope&) = delete;

private:
    std::optional<std::string> previous_;
};

// A new SessionKey holding a copy of this thread's slot; empty off session
// threads. Remote handlers hand it to the services the local commands hand
// the program-wide key to. Never fails.
std::unique_ptr<SessionKey> session_data_key();

}  // namespace qv::crypto
