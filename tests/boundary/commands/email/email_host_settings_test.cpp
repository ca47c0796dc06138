// The host side of the mail settings: the password opened only with the
// session's key, never sent to a client, and the two remote errors.
#include <gtest/gtest.h>

#include "boundary/commands/email/email_host_settings.hpp"
#include "json/json.hpp"
#include "services/crypto/credential_slot.hpp"
#include "services/crypto/encrypted_values.hpp"
#include "services/crypto/session_key.hpp"
#include "support/company_db.hpp"

namespace qv::test {
namespace {

TEST(EmailHostSettings, PasswordOpensOnlyWithTheSessionKey) {
    CompanyDb company;
    company.exec("UPDATE encryption_settings SET encryption_enabled = 1, key_salt = 'c2FsdHNhbHRzYWx0c2FsdA', "
                 "key_hash = '$argon2id$stand-in' WHERE id = 1");
    crypto::SessionKey key;
    key.set("correct horse");
    // The key is handed over directly here, so sealing works although the credential slot is still
    // empty.
    auto sealed = crypto::encrypt_field(company.db(), key, "pw-host");
    ASSERT_TRUE(sealed && sealed->starts_with("ENC:"));
    company.exec("UPDATE email_settings SET smtp_host = 'h', smtp_password = '" + *sealed + "' WHERE id = 1");

    // The key object exists, but no scope has offered it to the host yet, so loading must fail as
    // locked and not return the sealed text.
    auto locked = boundary::load_email_settings_for_host(company.db());
    ASSERT_FALSE(locked);
    EXPECT_EQ(locked.error().code, "host_locked");
    EXPECT_EQ(locked.error().message,
              "The host machine is locked, so the mail password it keeps can't be read. Unlock Quorvane on the host "
              "machine, then try again.");
    {
        // The braces limit how long the slot holds the key; the same call now succeeds.
        crypto::CredentialSlotScope scope(key);
        auto opened = boundary::load_email_settings_for_host(company.db());
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->smtp_password, "pw-host");
        const std::string shown = json::write(boundary::email_settings_json(*opened));
        EXPECT_EQ(shown.find("pw-host"), std::string::npos);
        EXPECT_TRUE(shown.starts_with(R"({"id":1,"smtp_host":"h","smtp_port":587,"smtp_username":null,)"
                                      R"("smtp_password":"\u2022)") ||
                    shown.find("\"smtp_password\":\"\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\"") !=
                        std::string::npos)
            << shown;
    }

    // A success passes through with its value, and the 0 in `value_or` would reveal a lost one. A
    // text error becomes the code `internal` with its message unchanged, also for a result of type
    // void.
    auto ok = boundary::internal_error_from_text<int>(std::expected<int, std::string>(3));
    EXPECT_EQ(ok.value_or(0), 3);
    auto bad = boundary::internal_error_from_text<void>(std::unexpected(std::string("Failed to get salt: x")));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().code, "internal");
    EXPECT_EQ(bad.error().message, "Failed to get salt: x");
}

}  // namespace
}  // namespace qv::test
