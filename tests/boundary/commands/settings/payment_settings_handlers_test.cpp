// The host's payment settings: the Stripe secrets never leave the host, a
// mask sent back keeps them byte for byte, and only a new secret needs the
// host unlocked.
#include <gtest/gtest.h>

#include <string>

#include "db/connection.hpp"
#include "services/crypto/credential_slot.hpp"
#include "services/crypto/encrypted_values.hpp"
#include "services/crypto/session_key.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

// Eight bullets whatever the secret's length: the 14 characters of "sk_live_secret" are shown as
// these 8, so the mask doesn't give the length away.
constexpr const char* kMask = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";

// Reads the raw column past the handlers, which would mask it. NULL comes back as "<null>" and a
// failed query as "<error>", so neither can be mistaken for the empty string the webhook column
// holds.
std::string stored(RemoteHarness& h, const std::string& column) {
    auto g = db::lock_connection(h.db());
    auto v = g->query_row("SELECT " + column + " FROM payment_settings WHERE id = 1",
                          [](const db::Stmt& st) -> DbResult<std::string> {
                              return st.is_null(0) ? std::string("<null>") : st.get_text(0);
                          });
    return v ? *v : std::string("<error>");
}

// Secret and webhook go in as raw JSON, so the caller adds the quotes: "\"sk_new\"" sends a string
// and "null" sends a JSON null. The publishable key is quoted here.
std::string settings_args(const std::string& secret, const std::string& webhook, const std::string& publishable) {
    return R"({"settings":{"id":1,"stripe_enabled":true,"stripe_publishable_key":")" + publishable +
           R"(","stripe_secret_key":)" + secret + R"(,"stripe_webhook_secret":)" + webhook + "}}";
}

TEST(PaymentSettingsHandlers, MasksKeepSecretsAndOnlyNewOnesNeedTheHostUnlocked) {
    RemoteHarness h;
    h.exec("UPDATE encryption_settings SET encryption_enabled = 1, key_salt = 'c2FsdHNhbHRzYWx0c2FsdA', "
           "key_hash = '$argon2id$stand-in' WHERE id = 1");
    // The key is held by the test alone and not offered to the host, so the host counts as locked
    // until the scope further down.
    crypto::SessionKey key;
    key.set("correct horse");
    auto sealed = crypto::encrypt_field(h.db(), key, "sk_live_secret");
    ASSERT_TRUE(sealed && sealed->starts_with("ENC:"));
    // The webhook secret is stored as an empty string, not NULL, yet must be shown as null and not
    // as a mask.
    h.exec("INSERT OR REPLACE INTO payment_settings (id, stripe_enabled, stripe_publishable_key, stripe_secret_key, "
           "stripe_webhook_secret) VALUES (1, 1, 'pk_1', '" + *sealed + "', '')");
    const auto admin = RemoteHarness::admin();
    const auto anyone = RemoteHarness::user(kNoAreas, kNoAreas, false, "Nob", 9);

    const auto shown = h.ok(anyone, "get_payment_settings");
    EXPECT_EQ(*shown.find("stripe_secret_key")->string_if(), kMask);
    EXPECT_TRUE(shown.find("stripe_webhook_secret")->is_null());
    EXPECT_EQ(*shown.find("stripe_publishable_key")->string_if(), "pk_1");
    // Searches the whole reply, so the plain secret can't slip out under some other field either.
    EXPECT_EQ(json::write(shown).find("sk_live"), std::string::npos);

    // Both masks back with a new publishable key on the locked host.
    const std::string mask = std::string("\"") + kMask + "\"";
    const auto kept = h.ok(admin, "update_payment_settings", settings_args(mask, mask, "pk_2"));
    EXPECT_EQ(*kept.find("stripe_publishable_key")->string_if(), "pk_2");
    // The sealed text must be identical. Sealing it afresh would need the key, which a locked host
    // doesn't have.
    EXPECT_EQ(stored(h, "stripe_secret_key"), *sealed);
    EXPECT_EQ(stored(h, "stripe_webhook_secret"), "");

    const auto locked = h.err(admin, "update_payment_settings", settings_args("\"sk_new\"", "null", "pk_2"));
    EXPECT_EQ(locked.code, "host_locked");
    EXPECT_EQ(locked.message, "The host machine is locked, so the Stripe key it keeps can't be read. Unlock Quorvane "
                              "on the host machine, then try again.");
    // The refused save must leave the old sealed secret in place.
    EXPECT_EQ(stored(h, "stripe_secret_key"), *sealed);
    {
        // Lends the key to the host for this block only; at the closing brace the host is locked
        // again, and the calls below must work without it.
        crypto::CredentialSlotScope unlocked(key);
        h.ok(admin, "update_payment_settings", settings_args("\"sk_new\"", "\"\"", "pk_2"));
    }
    EXPECT_TRUE(stored(h, "stripe_secret_key").starts_with("ENC:"));
    EXPECT_NE(stored(h, "stripe_secret_key"), *sealed);
    EXPECT_TRUE(h.ok(anyone, "get_payment_settings").find("stripe_webhook_secret")->is_null());
    // A null clears the secret, unlike the mask, which keeps it. Clearing has nothing to encrypt,
    // so it works on the locked host.
    h.ok(admin, "update_payment_settings", settings_args("null", "null", "pk_2"));
    EXPECT_EQ(stored(h, "stripe_secret_key"), "<null>");
    EXPECT_EQ(h.err(anyone, "update_payment_settings", settings_args("null", "null", "pk_3")).code, "not_permitted");
}

}  // namespace
}  // namespace qv::boundary
