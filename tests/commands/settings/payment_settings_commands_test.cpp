/*
 * Saves and reads the payment settings through the command dispatch and compares the replies with
 * what the single table row really holds. The two differ on purpose: a secret sealed in the row is
 * answered as a mask, and an empty one as null. Encryption is switched on in the database while
 * the password sits in the session state, so the tests can combine the two freely.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/json.hpp"
#include "models/settings/payment_settings.hpp"
#include "services/settings/payment_settings.hpp"
#include "support/dispatch_call.hpp"

namespace qv {
namespace {

// Eight bullet characters, sent back as a field's value to mean "keep what is stored". It has to
// equal the service's own mask exactly, or a save would treat it as a new secret.
constexpr const char* kMask = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";

class PaymentSettingsCommands : public test::CompanyCommandsTest {
protected:
    // Reads the stored text past the masking of the commands and keeps NULL, an empty string and a
    // failed read apart. The name is pasted into the SQL, so it must be a plain column name.
    std::string column(const char* name) {
        auto g = db::lock_connection(company.db());
        auto r = g->query_row(std::string("SELECT COALESCE(") + name + ", '<null>') FROM payment_settings WHERE id = 1",
                              [](db::Stmt& s) { return s.get_text(0); });
        return r ? *r : "<no row>";
    }
    // For saves that must succeed: a failure is recorded and a default record returned, so the
    // test runs on. Tests of a refusal use call directly.
    models::PaymentSettings save(const std::string& settings_json) {
        auto r = call("update_payment_settings", "{\"settings\":" + settings_json + "}");
        EXPECT_TRUE(r.ok) << r.body;
        auto s = json::read_text<models::PaymentSettings>(r.body);
        EXPECT_TRUE(s) << r.body;
        return s ? *s : models::PaymentSettings{};
    }
    // Changes the database only. The password is set separately in state.session_key, which allows
    // encryption to be on while no password is held.
    void turn_on_encryption() {
        company.exec(
            "UPDATE encryption_settings SET encryption_enabled = 1, key_salt = 'c2FsdHNhbHRzYWx0c2FsdA', "
            "key_hash = '$argon2id$stand-in' WHERE id = 1");
    }
};

TEST_F(PaymentSettingsCommands, StoresEmptyAndNullSecretsAsSentAndAnswersTheReloadedRow) {
    auto saved = save(
        R"({"id":7,"stripe_enabled":true,"stripe_publishable_key":"pk_test_1","stripe_secret_key":"",)"
        R"("stripe_webhook_secret":null,"payment_instructions":"Pay by card","stripe_payout_account_id":null})");
    // With encryption off, an empty secret is stored as empty and a null as NULL. Only the reply
    // makes them look alike.
    EXPECT_EQ(column("stripe_secret_key"), "");
    EXPECT_EQ(column("stripe_webhook_secret"), "<null>");
    EXPECT_EQ(column("stripe_enabled"), "1");
    EXPECT_EQ(column("stripe_payout_account_id"), "<null>");
    EXPECT_EQ(saved.id, 1);  // row 1 saved and reloaded whatever id was sent
    EXPECT_TRUE(saved.stripe_enabled);
    EXPECT_EQ(saved.stripe_publishable_key, "pk_test_1");
    EXPECT_EQ(saved.stripe_secret_key, std::nullopt);  // empty answers null
    EXPECT_EQ(saved.payment_instructions, "Pay by card");
    EXPECT_TRUE(saved.updated_at.has_value());

    // This call also asks for stripe_enabled to be false. The column still reads 1 afterwards, so
    // an unknown bank account refuses the whole save.
    auto unknown = call("update_payment_settings",
                        R"({"settings":{"id":1,"stripe_enabled":false,"stripe_payout_account_id":999999}})");
    EXPECT_EQ(unknown.body, "Not found: Bank account 999999 not found");
    EXPECT_EQ(column("stripe_enabled"), "1");
}

TEST_F(PaymentSettingsCommands, SealedSecretsAreMaskedAndTheMaskKeepsThemByteForByte) {
    turn_on_encryption();
    state.session_key.set("correct horse");
    auto saved = save(R"({"id":1,"stripe_enabled":true,"stripe_secret_key":"sk_live_secret",)"
                      R"("stripe_webhook_secret":"whsec_1"})");
    // Kept for comparison after the later saves. If the mask itself were sealed and stored, the
    // secret would be lost and these texts would no longer match.
    const std::string sealed_key = column("stripe_secret_key");
    const std::string sealed_hook = column("stripe_webhook_secret");
    EXPECT_TRUE(sealed_key.starts_with("ENC:")) << sealed_key;
    EXPECT_TRUE(sealed_hook.starts_with("ENC:")) << sealed_hook;
    EXPECT_EQ(saved.stripe_secret_key, kMask);
    EXPECT_EQ(saved.stripe_webhook_secret, kMask);

    // The session still holds the password here, and even so neither the secret nor its sealed
    // form appears in the reply.
    auto got = call("get_payment_settings");
    ASSERT_TRUE(got.ok) << got.body;
    EXPECT_EQ(got.body.find("sk_live_secret"), std::string::npos) << got.body;
    EXPECT_EQ(got.body.find("ENC:"), std::string::npos) << got.body;
    EXPECT_NE(got.body.find(kMask), std::string::npos) << got.body;

    // Without the password, the mask sent back keeps both columns; null clears one.
    state.session_key.clear();
    // Other fields can be saved without the password as long as the secrets come back as the mask:
    // stripe_enabled does change to 0.
    save(std::string(R"({"id":1,"stripe_enabled":false,"stripe_secret_key":")") + kMask +
         R"(","stripe_webhook_secret":")" + kMask + R"("})");
    EXPECT_EQ(column("stripe_secret_key"), sealed_key);
    EXPECT_EQ(column("stripe_webhook_secret"), sealed_hook);
    EXPECT_EQ(column("stripe_enabled"), "0");
    save(std::string(R"({"id":1,"stripe_enabled":false,"stripe_secret_key":")") + kMask +
         R"(","stripe_webhook_secret":null})");
    EXPECT_EQ(column("stripe_secret_key"), sealed_key);
    EXPECT_EQ(column("stripe_webhook_secret"), "<null>");

    // A new secret needs the password: refused, nothing stored.
    auto refused = call("update_payment_settings",
                        R"({"settings":{"id":1,"stripe_enabled":true,"stripe_secret_key":"sk_new"}})");
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.body.starts_with("Validation error: ")) << refused.body;
    // The row is as it was before the call: the old sealed key is there, and stripe_enabled is
    // still 0 although true was sent along.
    EXPECT_EQ(column("stripe_secret_key"), sealed_key);
    EXPECT_EQ(column("stripe_enabled"), "0");
}

TEST_F(PaymentSettingsCommands, MissingRowReadsAsTheDefaultRecord) {
    company.exec("DELETE FROM payment_settings");
    auto got = call("get_payment_settings");
    ASSERT_TRUE(got.ok) << got.body;
    auto s = json::read_text<models::PaymentSettings>(got.body);
    ASSERT_TRUE(s) << got.body;
    // Id 0 sets the default record apart from a stored one, which has id 1.
    EXPECT_EQ(s->id, 0);
    EXPECT_FALSE(s->stripe_enabled);
    EXPECT_FALSE(s->stripe_secret_key || s->stripe_publishable_key || s->created_at);
}

}  // namespace
}  // namespace qv
