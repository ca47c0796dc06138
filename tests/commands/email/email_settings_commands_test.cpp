// The settings and template commands through the dispatch: the save's checks
// in order, the password kept sealed and never answered, and the template
// save refusing what cannot be rendered.
#include <gtest/gtest.h>

#include "support/email_company.hpp"

namespace qv::test {
namespace {

// The caller's fields are placed after the common ones, so a case holding "smtp_port":0 repeats a
// key that is already there. The tests rely on the later value winning: with 587 first and 0 last,
// the save is refused for the port. The text must not be empty, because the comma before it would
// then leave broken JSON.
std::string settings_args(const std::string& fields) {
    return R"({"settings":{"id":1,"smtp_port":587,"smtp_encryption":"tls","is_configured":false,)" + fields +
           "}}";
}

using EmailSettingsCommands = EmailCommandsTest;

// The cases run one after another on the same settings row, so a saved case becomes the starting
// point of the next. Leaving smtp_host out is accepted, while sending it blank is refused.
TEST_F(EmailSettingsCommands, SaveChecksInOrder) {
    struct Case {
        std::string fields;
        const char* refusal;  // nullptr: saved
    };
    // Cases with two faults fix the order of the checks. "TLS" with port 0 gets the port text, so
    // the port comes before the encryption; "bad" with a blank host gets the From text, so the
    // address comes before the host. Moving a check changes which text the user sees.
    const Case cases[] = {
        {R"("smtp_host":"h","smtp_port":0)", "Validation error: SMTP port must be between 1 and 65535"},
        {R"("smtp_host":"h","smtp_port":65536)", "Validation error: SMTP port must be between 1 and 65535"},
        {R"("smtp_host":"h","smtp_port":1)", nullptr},
        {R"("smtp_host":"h","smtp_port":65535)", nullptr},
        {R"("smtp_encryption":"TLS","smtp_port":0)", "Validation error: SMTP port must be between 1 and 65535"},
        {R"("smtp_encryption":"TLS")", "Validation error: SMTP encryption must be one of: none, ssl, tls"},
        {R"("smtp_encryption":"starttls")", "Validation error: SMTP encryption must be one of: none, ssl, tls"},
        {R"("from_email":"a@b")", "Validation error: From email is not a valid email address"},
        {R"("from_email":"@b.com")", "Validation error: From email is not a valid email address"},
        {R"("from_email":"a@@b.com")", "Validation error: From email is not a valid email address"},
        {R"("from_email":" a@b.com ")", nullptr},
        {R"("from_email":"")", nullptr},
        {R"("from_email":"   ")", nullptr},
        {R"("reply_to_email":"x@y")", "Validation error: Reply-to email is not a valid email address"},
        {R"("from_email":"bad","smtp_host":"")", "Validation error: From email is not a valid email address"},
        {R"("smtp_host":"")", "Validation error: SMTP host cannot be blank"},
        {R"("smtp_host":"h","smtp_username":"  ")", "Validation error: SMTP username cannot be blank"},
    };
    for (const auto& c : cases) {
        // Joins the time stamp and the From address into one text to compare after a refusal.
        // COALESCE is needed because NULL joined to a text gives NULL in SQL, and the "-" keeps a
        // missing address apart from a blank one.
        auto before = co.scalar_text("SELECT COALESCE(updated_at, '') || COALESCE(from_email, '-') FROM email_settings");
        auto r = call("update_email_settings", settings_args(c.fields));
        if (c.refusal) {
            EXPECT_FALSE(r.ok) << c.fields;
            EXPECT_EQ(r.body, c.refusal) << c.fields;
            EXPECT_EQ(co.scalar_text("SELECT COALESCE(updated_at, '') || COALESCE(from_email, '-') FROM email_settings"),
                      before)
                << c.fields;
        } else {
            EXPECT_TRUE(r.ok) << c.fields << ": " << r.body;
        }
    }
    // Blank From addresses are stored as given.
    ASSERT_TRUE(call("update_email_settings", settings_args(R"("from_email":"   ")")).ok);
    // The three spaces come back untrimmed: a blank address passes the address check but is not
    // turned into NULL or an empty text.
    EXPECT_EQ(co.scalar_text("SELECT from_email FROM email_settings"), "   ");
}

// The request says is_configured is false in both saves, so the true in the second reply must be
// worked out from the stored fields and not copied from the caller.
TEST_F(EmailSettingsCommands, ConfiguredMeansEveryRequiredFieldIsPresent) {
    auto r = call("update_email_settings", settings_args(R"("smtp_username":"u","smtp_password":"p","from_email":"a@b.co")"));
    ASSERT_TRUE(r.ok) << r.body;
    EXPECT_NE(r.body.find(R"("is_configured":false)"), std::string::npos) << r.body;
    // An empty password and an empty From address still count as present here. What the first save
    // lacked was the host, and adding it is what turns the answer to true.
    r = call("update_email_settings",
             settings_args(R"("smtp_host":"mail.acme.test","smtp_username":"u","smtp_password":"","from_email":"")"));
    ASSERT_TRUE(r.ok) << r.body;
    // A blank password is answered as a blank text, not as the mask. The search runs on into the
    // next key so that it matches an empty value and nothing longer.
    EXPECT_NE(r.body.find(R"("smtp_password":"","smtp_encryption")"), std::string::npos) << r.body;
    EXPECT_NE(r.body.find(R"("is_configured":true)"), std::string::npos) << r.body;
    EXPECT_EQ(call("get_email_settings").body, r.body);
}

// The steps build on one another: the password is sealed first, then kept by sending the mask,
// then needed for a test mail, and cleared at the end. Reordering them takes away the stored value
// that the later steps compare with.
TEST_F(EmailSettingsCommands, PasswordIsSealedAndOnlyEverAnsweredAsTheMask) {
    // Encryption is switched on straight in the table and the session key is set by hand on the
    // next line, so the save below finds both in place without an unlock command being run.
    co.exec("UPDATE encryption_settings SET encryption_enabled = 1, key_salt = 'c2FsdHNhbHRzYWx0c2FsdA', "
            "key_hash = '$argon2id$stand-in' WHERE id = 1");
    state.session_key.set("correct horse");
    // The mask is eight bullet characters (U+2022). The save recognises this exact text, so the
    // bullets shown to the user and those accepted back must stay the same.
    const std::string mask = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";
    auto r = call("update_email_settings",
                  settings_args(std::string(R"("smtp_host":"mail.acme.test","smtp_username":"u","smtp_password":")") +
                                kTestMailPassword + R"(","from_email":"a@b.co")"));
    ASSERT_TRUE(r.ok) << r.body;
    EXPECT_NE(r.body.find("\"smtp_password\":\"" + mask + "\""), std::string::npos) << r.body;
    // The sealed text is read from the table because the replies carry just the mask. It is kept
    // for the byte for byte comparison after the second save.
    const std::string sealed = co.scalar_text("SELECT smtp_password FROM email_settings");
    EXPECT_TRUE(sealed.starts_with("ENC:")) << sealed;
    EXPECT_EQ(call("get_email_settings").body, r.body);

    // The mask sent back keeps the stored value byte for byte, without the
    // encryption password.
    state.session_key.clear();
    // The host changes along with the masked password. Finding the new host afterwards proves that
    // the row was written, so the unchanged password was kept by the save and not by a save that
    // did nothing.
    r = call("update_email_settings",
             settings_args(R"("smtp_host":"mail2.acme.test","smtp_username":"u","smtp_password":")" + mask +
                           R"(","from_email":"a@b.co")"));
    ASSERT_TRUE(r.ok) << r.body;
    EXPECT_EQ(co.scalar_text("SELECT smtp_password FROM email_settings"), sealed);
    EXPECT_EQ(co.scalar_text("SELECT smtp_host FROM email_settings"), "mail2.acme.test");

    // Sending with the password still sealed never reaches a server.
    auto test = call("test_email_settings", R"({"request":{"recipient_email":"pat@customer.test"}})");
    // The command itself succeeds even though no mail goes out; the failure is told inside the
    // reply. Checking ok alone would therefore miss it.
    ASSERT_TRUE(test.ok) << test.body;
    EXPECT_NE(test.body.find("Failed to send test email: The mail password is sealed"),
              std::string::npos)
        << test.body;

    // null clears it.
    r = call("update_email_settings", settings_args(R"("smtp_host":"h","smtp_username":"u","smtp_password":null)"));
    ASSERT_TRUE(r.ok) << r.body;
    // The password field has three special inputs: null removes the value, the mask keeps it, and
    // an empty text is stored as blank. The reply and the table must both show NULL here.
    EXPECT_NE(r.body.find(R"("smtp_password":null)"), std::string::npos) << r.body;
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM email_settings WHERE smtp_password IS NULL"), 1);
}

TEST_F(EmailSettingsCommands, TemplatesAreReadAndSavedByType) {
    auto list = call("get_email_templates");
    ASSERT_TRUE(list.ok) << list.body;
    const auto credit = list.body.find(R"("template_type":"credit_memo")");
    const auto estimate = list.body.find(R"("template_type":"estimate")");
    const auto invoice = list.body.find(R"("template_type":"invoice")");
    EXPECT_TRUE(credit < estimate && estimate < invoice) << list.body;

    auto missing = call("get_email_template", R"({"templateType":"nope"})");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.body, "Not found: There is no e-mail template for \"nope\"");

    // The full list is kept as a snapshot. Comparing it after the refusals shows that no template
    // changed and that no new one was added for the unknown type.
    const std::string before = list.body;
    auto unknown = call("update_email_template",
                        R"({"template":{"template_type":"nope","subject":"S","body_html":"B","is_active":true}})");
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.body, "Not found: There is no e-mail template for \"nope\"");
    EXPECT_EQ(call("get_email_templates").body, before);

    struct Case {
        const char* tpl;
        const char* refusal;
    };
    // The last three cases put a template error in the subject, the HTML body and the plain-text
    // body in turn: a block never closed, braces never closed, and a closing tag with no opening.
    // The text must name the part at fault. The cases with spaces show that a type or subject of
    // blanks counts as empty.
    const Case refused[] = {
        {R"("template_type":" ","subject":"S","body_html":"B")", "Validation error: Template type cannot be empty"},
        {R"("template_type":"invoice","subject":"   ","body_html":"B")", "Validation error: Subject cannot be empty"},
        {R"("template_type":"invoice","subject":"S","body_html":"")", "Validation error: Body HTML cannot be empty"},
        {R"("template_type":"invoice","subject":"Invoice {{#if x}}","body_html":"B")",
         "Validation error: The Subject of the template can't be read: unclosed block 'if'"},
        {R"("template_type":"invoice","subject":"S","body_html":"<p>{{name</p>")",
         "Validation error: The HTML body of the template can't be read: unterminated '{{'"},
        {R"("template_type":"invoice","subject":"S","body_html":"B","body_text":"{{/if}}")",
         "Validation error: The plain-text body of the template can't be read: unexpected '{{/if}}'"},
    };
    for (const auto& c : refused) {
        auto r = call("update_email_template", std::string(R"({"template":{"is_active":true,)") + c.tpl + "}}");
        EXPECT_FALSE(r.ok) << c.tpl;
        EXPECT_EQ(r.body, c.refusal);
    }
    EXPECT_EQ(call("get_email_templates").body, before);

    // The placeholder is stored as written and not filled in when saving. The null text body and
    // the false flag must also survive being read back.
    auto saved = call("update_email_template", R"({"template":{"template_type":"estimate","subject":"Quote {{estimate_number}}","body_html":"<p>Q</p>","body_text":null,"is_active":false}})");
    ASSERT_TRUE(saved.ok) << saved.body;
    auto one = call("get_email_template", R"({"templateType":"estimate"})");
    ASSERT_TRUE(one.ok) << one.body;
    EXPECT_NE(one.body.find(R"("subject":"Quote {{estimate_number}}","body_html":"<p>Q</p>","body_text":null,"is_active":false)"),
              std::string::npos)
        << one.body;
}

}  // namespace
}  // namespace qv::test
