// The host's e-mail commands: the password never travels, the settings
// checks and the locked-host refusal of a new password, and a statement
// batch against a local SMTP server that answers every recipient once; a
// statement mailed for a client names the letters its attachment lacks.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/connection.hpp"
#include "services/crypto/credential_slot.hpp"
#include "services/crypto/session_key.hpp"
#include "services/documents/pdf_faces.hpp"
#include "support/fake_smtp_server.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

// Port and password are inserted as raw JSON, so a caller passes the password with its own quotes,
// as in "\"new-pw\"", and the port as bare digits. The encryption word is quoted here. The values
// are not escaped, so they must not contain characters that JSON would need escaped.
std::string settings_args(const std::string& port, const std::string& encryption, const std::string& password) {
    return R"({"settings":{"id":1,"smtp_host":"127.0.0.1","smtp_port":)" + port + R"(,"smtp_username":"mailer",)" +
           R"("smtp_password":)" + password + R"(,"smtp_encryption":")" + encryption +
           R"(","from_email":"books@acme.test","from_name":"Acme","reply_to_email":null,"is_configured":true}})";
}

TEST(EmailHandlers, SettingsChecksAndTheLockedHostsNewPassword) {
    RemoteHarness h;
    const auto admin = RemoteHarness::admin();
    h.exec("UPDATE email_settings SET smtp_host = 'h', smtp_password = 'plain-secret' WHERE id = 1");
    // Even a user without any area may read the settings, so the mask has to hold for everyone.
    // The password is stored unencrypted at this point, which means encryption cannot be what
    // keeps it out of the reply.
    const std::string shown = json::write(h.ok(RemoteHarness::user(kNoAreas, kNoAreas), "get_email_settings"));
    EXPECT_NE(shown.find("\"smtp_password\":\"\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\""), std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("plain-secret"), std::string::npos);

    // Ports 0 and 65536 lie one step outside each end of the accepted range, and the third case
    // has a good port so that the encryption word alone is at fault.
    struct Case {
        std::string port, encryption, message;
    } cases[] = {
        {"0", "tls", "SMTP port must be between 1 and 65535"},
        {"65536", "tls", "SMTP port must be between 1 and 65535"},
        {"587", "starttls", "SMTP encryption must be one of: none, ssl, tls"},
    };
    for (const auto& c : cases) {
        const auto e = h.err(admin, "update_email_settings", settings_args(c.port, c.encryption, "\"new-pw\""));
        EXPECT_EQ(e.code, "validation") << c.port;
        EXPECT_EQ(e.message, c.message) << c.port;
    }

    // The row now says that encryption is on while no session key has been put in the credential
    // slot. Together these two facts make the host locked.
    h.exec("UPDATE encryption_settings SET encryption_enabled = 1, key_salt = 'c2FsdHNhbHRzYWx0c2FsdA', "
           "key_hash = '$argon2id$stand-in' WHERE id = 1");
    const auto locked = h.err(admin, "update_email_settings", settings_args("587", "tls", "\"new-pw\""));
    EXPECT_EQ(locked.code, "host_locked");
    EXPECT_EQ(locked.message, "The host machine is locked, so a new mail password can't be stored encrypted. Unlock "
                              "Quorvane on the host machine, then save again.");
    // The scope makes the key available to the handlers until the test ends. It is declared after
    // the key and so is destroyed before it. The request that was just refused is then repeated
    // unchanged and goes through.
    crypto::SessionKey key;
    key.set("correct horse");
    crypto::CredentialSlotScope unlocked(key);
    const std::string saved = json::write(h.ok(admin, "update_email_settings", settings_args("587", "tls", "\"new-pw\"")));
    EXPECT_EQ(saved.find("new-pw"), std::string::npos) << saved;
    // The reply hides the password either way, so the stored column is read directly to prove that
    // it was encrypted.
    auto g = db::lock_connection(h.db());
    auto pw = g->query_row("SELECT smtp_password FROM email_settings WHERE id = 1",
                           [](const db::Stmt& st) -> DbResult<std::string> { return st.get_text(0); });
    ASSERT_TRUE(pw);
    EXPECT_TRUE(pw->starts_with("ENC:"));
}

TEST(EmailHandlers, ABatchAnswersEveryCustomerAndMailsEachOnce) {
    RemoteHarness h;
    // The server has to be running before the settings are written, because its port is read from
    // it and stored in the row. The encryption `none` matches its plain mode.
    test::FakeSmtpServer server(test::SmtpServerOptions{test::SmtpMode::Plain, nullptr, false});
    h.exec("UPDATE email_settings SET smtp_host = '127.0.0.1', smtp_port = " + std::to_string(server.port()) +
           ", smtp_username = 'mailer', smtp_password = 'pw', smtp_encryption = 'none', from_email = 'books@acme.test', from_name = 'Acme', is_configured = 1 "
           "WHERE id = 1;"
           "INSERT INTO customers (id, company_name, email) VALUES (1, 'Alpha', 'a@x.test'), (3, 'Cee', 'c@x.test')");
    // The Sales area alone, with the right to view and to change, is enough to mail statements.
    const auto clerk = RemoteHarness::user(area_bit(Area::Sales), area_bit(Area::Sales), false, "Sam", 4);
    // The unknown customer 999 stands between two good ones. This shows that one failure does not
    // stop the batch and that the rows come back in the order of the request.
    const auto rows = h.ok(clerk, "email_customer_statements",
                           R"({"customer_ids":[1,999,3],"start_date":"2026-01-01","end_date":"2026-12-31"})");
    // The count is asserted first because the lines below index the list without any check of
    // their own.
    ASSERT_EQ(rows.size(), 3u) << json::write(rows);
    const auto& list = *rows.array_if();
    EXPECT_EQ(*list[0].find("sent")->bool_if(), true) << json::write(rows);
    EXPECT_EQ(*list[1].find("sent")->bool_if(), false);
    EXPECT_EQ(*list[1].find("message")->string_if(), "Not found: Customer 999 not found");
    EXPECT_EQ(*list[2].find("sent")->bool_if(), true);
    const auto mails = server.messages();
    // Three customers were asked for and two mails arrive, since the failed row sends nothing.
    // Each mail carries a single recipient, so customers do not see each other's addresses.
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[0].recipients, std::vector<std::string>{"<a@x.test>"});
    EXPECT_EQ(mails[1].recipients, std::vector<std::string>{"<c@x.test>"});
    // Viewing Sales is not enough: sending statements needs the right to change that area.
    EXPECT_EQ(h.err(RemoteHarness::user(area_bit(Area::Sales), kNoAreas), "email_customer_statements",
                    R"({"customer_ids":[1],"start_date":"2026-01-01","end_date":"2026-12-31"})")
                  .code,
              "not_permitted");
}

// A statement mailed for a LAN client, alone or in a batch, answers the
// letters its PDF could not draw (a private-use letter no host font has) in
// the reply beside the send, and in the reply's own `missing_letters`; a Thai
// name names none. Both mails go.
TEST(EmailHandlers, AStatementMailedForAClientNamesTheLettersItsAttachmentLacks) {
    // Which letters are missing depends on the fonts of the machine, so the test is skipped where
    // the embedded faces are not found.
    if (!documents::pdf_faces_embedded()) GTEST_SKIP() << "Liberation Sans is not installed";
    RemoteHarness h;
    test::FakeSmtpServer server(test::SmtpServerOptions{test::SmtpMode::Plain, nullptr, false});
    h.exec("UPDATE email_settings SET smtp_host = '127.0.0.1', smtp_port = " + std::to_string(server.port()) +
           ", smtp_username = 'mailer', smtp_password = 'pw', smtp_encryption = 'none', from_email = 'books@acme.test', from_name = 'Acme', is_configured = 1 "
           "WHERE id = 1;"
           "INSERT INTO customers (id, company_name, email) VALUES (1, 'Acme \xEE\x80\x80 Ltd', 'a@x.test'), "
           "(2, '\xE0\xB8\x9A\xE0\xB8\xA3\xE0\xB8\xB4\xE0\xB8\xA9\xE0\xB8\xB1\xE0\xB8\x97', 'b@x.test')");
    const auto clerk = RemoteHarness::user(area_bit(Area::Sales), area_bit(Area::Sales), false, "Sam", 4);
    const std::string period = R"("start_date":"2026-01-01","end_date":"2026-12-31")";
    // Each customer is mailed twice, once alone and once as a batch of one, and both routes must
    // name the same letters.
    for (const auto& [customer, letters] : {std::pair{1, "\xEE\x80\x80"}, std::pair{2, ""}}) {
        const std::string one = R"({"customer_id":)" + std::to_string(customer) + "," + period + "}";
        const auto single = h.reply(clerk, "email_customer_statement", one);
        ASSERT_TRUE(std::holds_alternative<json::Value>(single.outcome)) << customer;
        const auto& sent = std::get<json::Value>(single.outcome);
        EXPECT_EQ(*sent.find("success")->bool_if(), true) << json::write(sent);
        const json::Value* named = sent.find("missing_letters");
        // A missing key and an empty text are treated alike, so the check does not depend on how
        // the handler says that nothing is missing. The conditional yields a std::string, so the
        // texts are compared and not the pointers.
        EXPECT_EQ(named ? *named->string_if() : "", letters) << json::write(sent);
        EXPECT_EQ(single.missing_letters, letters);

        // With one customer in the batch, the letters in its row and those of the whole reply have
        // to be equal.
        const auto batch = h.reply(clerk, "email_customer_statements",
                                   R"({"customer_ids":[)" + std::to_string(customer) + "]," + period + "}");
        ASSERT_TRUE(std::holds_alternative<json::Value>(batch.outcome)) << customer;
        const auto& rows = std::get<json::Value>(batch.outcome);
        ASSERT_EQ(rows.size(), 1u) << json::write(rows);
        const json::Value* row_named = (*rows.array_if())[0].find("missing_letters");
        EXPECT_EQ(row_named ? *row_named->string_if() : "", letters) << json::write(rows);
        EXPECT_EQ(batch.missing_letters, letters);
    }
    // Two customers times two commands makes four mails, so a letter that cannot be drawn does not
    // hold a statement back.
    EXPECT_EQ(server.messages().size(), 4u);
}

}  // namespace
}  // namespace qv::boundary
