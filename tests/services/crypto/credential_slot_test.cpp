/*
 * Checks that a thread's credential slot holds a password just as long as a CredentialSlotScope
 * lives, and that boundary::require_host_data_key relies on that slot. A scope takes its value
 * from a SessionKey and puts the earlier content back when it ends, so scopes can nest. The
 * refusal needs both conditions at once: encryption on and an empty slot.
 */
#include <gtest/gtest.h>

#include <thread>

#include "boundary/host_key.hpp"
#include "db/connection.hpp"
#include "services/crypto/credential_slot.hpp"
#include "support/remote_harness.hpp"

namespace qv::crypto {
namespace {

TEST(CredentialSlot, FilledOnlyForTheScopeOnItsOwnThread) {
    SessionKey host_key;
    store_session_key(host_key, "correct horse");
    EXPECT_FALSE(credential_slot());
    EXPECT_FALSE(session_data_key()->has_value());
    {
        CredentialSlotScope scope(host_key);
        EXPECT_EQ(session_data_key()->get(), "correct horse");
        // Starts with a value, so finding it empty after the join proves that the other thread ran
        // and overwrote it.
        std::optional<std::string> seen_elsewhere = "unset";
        std::thread other([&] { seen_elsewhere = session_data_key()->get(); });
        other.join();
        EXPECT_FALSE(seen_elsewhere);  // another thread's slot stays empty
        SessionKey empty;
        {
            // A scope over an empty key hides the outer password; it doesn't fall back to it.
            CredentialSlotScope inner(empty);
            EXPECT_FALSE(credential_slot());
        }
        EXPECT_EQ(credential_slot(), "correct horse");  // restored
    }
    EXPECT_FALSE(credential_slot());
}

TEST(CredentialSlot, TheHostLockedRefusalOnlyWhileEncryptionIsOnAndNoPasswordIsHeld) {
    test::RemoteHarness h;
    EXPECT_TRUE(boundary::require_host_data_key(h.db(), "Stripe key"));  // encryption off
    // The hash is set with the flag because the flag alone doesn't count as encryption being on.
    h.exec("UPDATE encryption_settings SET encryption_enabled = 1, key_hash = 'k' WHERE id = 1");
    auto locked = boundary::require_host_data_key(h.db(), "Stripe key");
    ASSERT_FALSE(locked);
    EXPECT_EQ(locked.error().code, "host_locked");
    EXPECT_EQ(locked.error().message,
              "The host machine is locked, so the Stripe key it keeps can't be read. Unlock Quorvane on the host "
              "machine, then try again.");
    SessionKey host_key;
    store_session_key(host_key, "pw");
    CredentialSlotScope scope(host_key);
    auto unlocked = boundary::require_host_data_key(h.db(), "Stripe key");
    ASSERT_TRUE(unlocked);
    EXPECT_EQ((*unlocked)->get(), "pw");
}

}  // namespace
}  // namespace qv::crypto
