/*
 * Drives the encryption commands through dispatch and checks both places where their state lives:
 * the encryption_settings row in the company's database and the password held in the session key.
 * The row outlasts a run of the program, while the session key doesn't, so clearing the key stands
 * for a restart. One test runs a table of single commands, each on a fresh company. The others
 * follow one company through turning encryption on, sealing and opening values, and turning it
 * off.
 */
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "repositories/rows/row_read.hpp"
#include "services/crypto/encrypted_values.hpp"
#include "services/crypto/session_key.hpp"
#include "support/dispatch_call.hpp"
#include "support/table_digest.hpp"

namespace qv::commands {
namespace {

// The JSON arguments in turn_on and in the cases spell the same password out, so it has to be
// changed in all those places together.
constexpr const char* kEncryptionTestPassword = "correct horse";

class EncryptionCommandsTest : public test::CompanyCommandsTest {
protected:
    // A failed ASSERT leaves this helper and not the test that called it, so the test runs on with
    // encryption off.
    void turn_on() {
        auto r = call("enable_encryption", R"({"password":"correct horse"})");
        ASSERT_TRUE(r.ok) << r.body;
    }
    // Besides giving the flag, each call checks that salt and hash are present exactly when
    // encryption is on. A failed read records a failure and gives false.
    bool row_enabled() {
        auto g = db::lock_connection(company.db());
        auto v = g->query_row("SELECT encryption_enabled, key_salt IS NOT NULL, key_hash IS NOT NULL "
                              "FROM encryption_settings WHERE id = 1",
                              [](db::Stmt& st) -> DbResult<bool> {
                                  const bool on = st.get_int64(0) != 0;
                                  EXPECT_EQ(st.get_int64(1) != 0, on) << "salt set exactly while on";
                                  EXPECT_EQ(st.get_int64(2) != 0, on) << "hash set exactly while on";
                                  return on;
                              });
        EXPECT_TRUE(v);
        return v && *v;
    }
    // Calls encrypt_field directly with whatever the session holds, so the same call shows a
    // sealed value while encryption is on and the plain text once it is off.
    std::string saved_value(const std::string& plain) {
        auto r = crypto::encrypt_field(company.db(), state.session_key, plain);
        EXPECT_TRUE(r) << (r ? "" : format_app_error(r.error()));
        return r ? *r : std::string();
    }
};

// The start fields describe the company and session before the command, the after fields what must
// be left. start_key_empty has an effect only together with start_on, and a key_after of nullopt
// means that no password is held.
struct EncryptionLifecycleCase {
    const char* label;
    bool start_on;       // enabled with kEncryptionTestPassword first (key held)
    bool start_key_empty;  // the program restarted after that: nothing held
    const char* command;
    const char* args;
    bool ok;
    const char* reply;   // the body: JSON when ok, the message otherwise
    bool on_after;
    std::optional<std::string> key_after;
};

// The cases also fix the order of checks: a wrong current password with a short new one gets
// "Invalid password", so the length of the new one is judged second. A refused command must leave
// both the tables and the held password as they were.
TEST_F(EncryptionCommandsTest, LifecycleRepliesRowAndSessionKey) {
    // "é" and "ü" take two bytes each: 8 characters are 10 bytes, and four of
    // them are 8 bytes but 4 characters.
    const std::vector<EncryptionLifecycleCase> cases = {
        {"new company status", false, false, "get_encryption_status", "{}", true,
         R"({"enabled":false,"algorithm":"aes-256-gcm","key_set":false})", false, std::nullopt},
        {"enable with 7 characters", false, false, "enable_encryption", R"({"password":"1234567"})", false,
         "Password must be at least 8 characters", false, std::nullopt},
        {"enable with 8 multi-byte characters", false, false, "enable_encryption", R"({"password":"ééü12345"})",
         true, "null", true, "ééü12345"},
        {"enable with 4 two-byte characters", false, false, "enable_encryption", R"({"password":"éééé"})", false,
         "Password must be at least 8 characters", false, std::nullopt},
        {"disable while off", false, false, "disable_encryption", R"({"password":"correct horse"})", false,
         "Encryption not enabled", false, std::nullopt},
        {"change while off", false, false, "change_encryption_password",
         R"({"currentPassword":"correct horse","newPassword":"another one"})", false, "Encryption not enabled",
         false, std::nullopt},
        {"verify while off", false, false, "verify_encryption_password", R"({"password":"correct horse"})", false,
         "Encryption not enabled", false, std::nullopt},
        {"status while on", true, false, "get_encryption_status", "{}", true,
         R"({"enabled":true,"algorithm":"aes-256-gcm","key_set":true})", true, kEncryptionTestPassword},
        {"wrong current password, short new one", true, false, "change_encryption_password",
         R"({"currentPassword":"wrong horse","newPassword":"short"})", false, "Invalid password", true,
         kEncryptionTestPassword},
        {"right current password, short new one", true, false, "change_encryption_password",
         R"({"currentPassword":"correct horse","newPassword":"short"})", false,
         "New password must be at least 8 characters", true, kEncryptionTestPassword},
        {"change", true, false, "change_encryption_password",
         R"({"currentPassword":"correct horse","newPassword":"battery staple"})", true, "null", true,
         "battery staple"},
        {"verify after a restart", true, true, "verify_encryption_password", R"({"password":"correct horse"})", true,
         "true", true, kEncryptionTestPassword},
        {"verify with a wrong password", true, true, "verify_encryption_password", R"({"password":"wrong horse"})",
         false, "Invalid password", true, std::nullopt},
        {"disable with a wrong password", true, false, "disable_encryption", R"({"password":"wrong horse"})", false,
         "Invalid password", true, kEncryptionTestPassword},
        {"disable", true, false, "disable_encryption", R"({"password":"correct horse"})", true, "null", false,
         std::nullopt},
        {"enable while on", true, false, "enable_encryption", R"({"password":"another password"})", false,
         "Encryption is already on. Change its password instead.", true, kEncryptionTestPassword},
    };
    // One enable gives the salt and hash every "on" case starts from, so
    // each case pays only for its own command's Argon2 work.
    turn_on();
    // Salt and hash are copied as text into each fresh company. The password still verifies there,
    // so the check needs nothing else from the company that was first enabled.
    std::string on_row_sql;
    {
        // The block releases the connection before the loop starts.
        auto g = db::lock_connection(company.db());
        auto row = g->query_row("SELECT key_salt, key_hash FROM encryption_settings WHERE id = 1",
                                [](db::Stmt& st) { return std::make_pair(st.get_text(0), st.get_text(1)); });
        ASSERT_TRUE(row);
        on_row_sql = "UPDATE encryption_settings SET encryption_enabled = 1, key_salt = '" + row->first +
                     "', key_hash = '" + row->second + "' WHERE id = 1";
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new company for each case means that no case sees what an earlier one changed, so rows
        // can be added or moved freely.
        test::CompanyDb fresh;
        state.database = fresh.shared();
        // The session key belongs to state and not to the database, so a fresh company alone would
        // leave the last case's password held.
        state.session_key.clear();
        if (c.start_on) {
            fresh.exec(on_row_sql);
            // Skipping this step gives the state after a restart: the row says on, but no password
            // is held.
            if (!c.start_key_empty) state.session_key.set(kEncryptionTestPassword);
        }
        // Taken after the set-up and before the command, so a difference can come only from the
        // command itself.
        const auto before = test::table_digest(fresh.db());
        auto r = call(c.command, c.args);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.body, c.reply);
        if (!c.ok) {
            EXPECT_EQ(test::table_digest(fresh.db()), before) << "a refusal changes nothing";
        }
        {
            auto g = db::lock_connection(fresh.db());
            auto on = g->query_row("SELECT encryption_enabled FROM encryption_settings WHERE id = 1",
                                   [](db::Stmt& st) { return db::read_int64(st, 0); });
            ASSERT_TRUE(on);
            EXPECT_EQ(*on != 0, c.on_after);
        }
        // Compares optionals, so "nothing held" is checked as strictly as a password. After a
        // restart a right password in verify_encryption_password becomes the held one, and a wrong
        // one leaves nothing held.
        EXPECT_EQ(crypto::held_encryption_password(state.session_key), c.key_after);
    }
    // Puts the fixture's own company back, so state doesn't end on the last case's database.
    state.database = company.shared();
}

// Follows one value through the session: the password is checked, the value is sealed with it, and
// the same save after turning encryption off gives plain text.
TEST_F(EncryptionCommandsTest, VerifiedPasswordSealsLaterSavesAndDisableStoresThemPlain) {
    turn_on();
    // Only the password in memory goes; the settings row stays on.
    state.session_key.clear();  // a new run
    // Everything after this needs the password that verifying puts back into the session, so a
    // failure ends the test here.
    ASSERT_EQ(call("verify_encryption_password", R"({"password":"correct horse"})").body, "true");
    const std::string sealed = saved_value("123-45-6789");
    // The "ENC:" in front tells a sealed value from a plain one.
    EXPECT_TRUE(sealed.starts_with("ENC:")) << sealed;
    EXPECT_EQ(crypto::decrypt_field(company.db(), state.session_key, sealed), "123-45-6789");

    ASSERT_TRUE(call("disable_encryption", R"({"password":"correct horse"})").ok);
    EXPECT_FALSE(row_enabled());
    // Turning encryption off must also drop the held password, not just change the row.
    EXPECT_FALSE(state.session_key.has_value());
    // With encryption off the text comes back unchanged and is no error.
    EXPECT_EQ(saved_value("123-45-6789"), "123-45-6789");
}

// These two commands take the password with each request, so the test gives it every time and
// doesn't look at the session key.
TEST_F(EncryptionCommandsTest, SealingAndOpeningOneValue) {
    // Before encryption is turned on there is no salt to make a key from. Only the start of the
    // message is fixed; the cause after it may vary.
    EXPECT_TRUE(call("encrypt_value", R"({"password":"correct horse","plaintext":"x"})")
                    .body.starts_with("Failed to get salt: "));
    turn_on();
    auto first = call("encrypt_value", R"({"password":"correct horse","plaintext":"sk_live_42"})");
    auto second = call("encrypt_value", R"({"password":"correct horse","plaintext":"sk_live_42"})");
    ASSERT_TRUE(first.ok && second.ok) << first.body << second.body;
    EXPECT_NE(first.body, second.body) << "a fresh nonce each time";
    for (const auto& reply : {first.body, second.body}) {
        // Unlike the value from encrypt_field, the reply of encrypt_value has no "ENC:" in front.
        // The leading quote in the search text is there because the reply is a JSON string.
        ASSERT_FALSE(reply.starts_with("\"ENC:"));
        // The reply already has its quotes, so it is pasted in as a JSON value without adding
        // more.
        auto opened = call("decrypt_value", R"({"password":"correct horse","ciphertext":)" + reply + "}");
        EXPECT_TRUE(opened.ok);
        EXPECT_EQ(opened.body, "\"sk_live_42\"");
    }
    // Takes off the quote at each end, because the cases below put the text between quotes of
    // their own.
    const std::string body = first.body.substr(1, first.body.size() - 2);
    struct OpenCase {
        std::string password, ciphertext, reply_prefix;
    };
    // Three stages of opening fail in turn: text that can't be decoded, since a colon is no base64
    // character; text that decodes but is too short; and a whole value under the wrong password.
    // Authenticated encryption can't tell a wrong password from damaged data, so the last message
    // names both.
    const std::vector<OpenCase> refusals = {
        {kEncryptionTestPassword, "ENC:" + body, "Invalid ciphertext format: "},
        {kEncryptionTestPassword, "AAAAAAAAAAAAAAA=", "Invalid ciphertext: too short"},  // 11 bytes
        {"wrong horse", body, "Decryption failed - invalid password or corrupted data"},
    };
    // Replies are compared by their start, because the first message goes on with a detail that
    // isn't fixed here.
    for (const auto& c : refusals) {
        auto r = call("decrypt_value", R"({"password":")" + c.password + R"(","ciphertext":")" + c.ciphertext + "\"}");
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.body.starts_with(c.reply_prefix)) << r.body;
    }
}

}  // namespace
}  // namespace qv::commands
