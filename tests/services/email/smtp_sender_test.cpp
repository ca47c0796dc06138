// send_email against a local SMTP server in its three connection modes, the
// checks that refuse before any connection, and the message as a mail reader
// (Python's email package) sees it.
#include <gtest/gtest.h>

#include <algorithm>

#include "app_error.hpp"
#include "services/email/smtp_sender.hpp"
#include "support/fake_smtp_server.hpp"
#include "support/temp_dir.hpp"

namespace qv::test {
namespace {

// Sends mail through `send_email` to a fake SMTP server on this machine and checks what the server
// recorded: the commands, the login, the envelope and the message data. These settings and
// `simple_mail` are a valid pair, and a test changes just the part it is about. The fixture makes
// a test certificate and has the sender trust it, which the TLS modes rely on. The loopback host
// matters too: encryption "none" is accepted for it but refused for a host elsewhere.
models::EmailSettings local_smtp(int port, std::string encryption) {
    models::EmailSettings s;
    s.smtp_host = "127.0.0.1";
    s.smtp_port = port;
    s.smtp_username = "mailer";
    s.smtp_password = "pw-Zq81-secret";
    s.smtp_encryption = std::move(encryption);
    s.from_email = "books@acme.test";
    s.from_name = "Acme Books";
    s.is_configured = true;
    return s;
}

// Has both a text and an HTML body, a display name and no attachment; the layout test removes or
// replaces parts of it.
email::OutgoingEmail simple_mail() {
    email::OutgoingEmail m;
    m.to_email = "pat@customer.test";
    m.to_name = "Pat Doe";
    m.subject = "Hello";
    m.html_body = "<p>Hello</p>";
    m.text_body = "Hello";
    return m;
}

// A sent mail gets a text of its own, so a refusal that did not happen shows up as a plain
// mismatch and `error()` is not read from a success.
std::string error_text(const Status& s) { return s ? std::string("(sent)") : format_app_error(s.error()); }

class SmtpSend : public ::testing::Test {
protected:
    TempDir dir;
    // Must stay declared after `dir`: members are initialised in the order of declaration, and the
    // certificate is written into that folder.
    TestCertificate cert = make_test_certificate(dir.path());
    // The trust is set through a free function and does not end with the fixture object, so
    // TearDown has to clear it or it would carry over into later tests.
    void SetUp() override { email::trust_smtp_certificates_for_tests(cert.cert_file.string()); }
    void TearDown() override { email::trust_smtp_certificates_for_tests(std::nullopt); }
};

// The setting alone chooses the connection: "ssl" speaks TLS from the first byte, "none" stays
// plain, and "tls" must upgrade with STARTTLS. An unknown word is treated like "tls", so a
// mistyped setting does not turn encryption off.
TEST_F(SmtpSend, EachEncryptionSettingSelectsItsConnection) {
    struct Case {
        SmtpMode server;
        const char* encryption;
        bool sent;
        bool upgraded;  // STARTTLS seen before AUTH
        bool over_tls;
    };
    const Case cases[] = {
        {SmtpMode::StartTls, "tls", true, true, true},
        {SmtpMode::Plain, "tls", false, false, false},  // STARTTLS required but not offered
        {SmtpMode::ImplicitTls, "ssl", true, false, true},
        {SmtpMode::StartTls, "none", true, false, false},  // never upgrades, even when offered
        {SmtpMode::StartTls, "anything", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encryption);
        // A new server for each row keeps its record to one attempt, which the exact counts below
        // depend on.
        FakeSmtpServer server({c.server, &cert});
        Status r = email::send_email(local_smtp(server.port(), c.encryption), simple_mail());
        ASSERT_EQ(r.has_value(), c.sent) << error_text(r);
        if (!c.sent) {
            EXPECT_TRUE(error_text(r).starts_with("Validation error: Failed to send email: ")) << error_text(r);
            // With "tls" a server that offers no STARTTLS gets no mail at all; there is no
            // fallback to a plain connection.
            EXPECT_TRUE(server.messages().empty());
            continue;
        }
        auto verbs = server.verbs();
        auto tls_at = std::find(verbs.begin(), verbs.end(), "STARTTLS");
        auto auth_at = std::find(verbs.begin(), verbs.end(), "AUTH");
        ASSERT_NE(auth_at, verbs.end());
        // STARTTLS must come before AUTH, otherwise the login would have been sent in the clear.
        // For "ssl" this is false although the connection is encrypted, which is why `over_tls` is
        // checked separately.
        EXPECT_EQ(tls_at != verbs.end() && tls_at < auth_at, c.upgraded);
        ASSERT_EQ(server.messages().size(), 1u);
        EXPECT_EQ(server.messages()[0].over_tls, c.over_tls);
        // The server records a login as user name, newline, password. A list of exactly one also
        // shows that the sender logged in once.
        EXPECT_EQ(server.credentials(), std::vector<std::string>{"mailer\npw-Zq81-secret"});
        // The envelope carries the bare address in angle brackets; the display name belongs to the
        // message header only.
        EXPECT_EQ(server.messages()[0].recipients, std::vector<std::string>{"<pat@customer.test>"});
    }
}

// The first rows also break the setting that is checked next: "no host" clears the user name too,
// yet the host message must win. That fixes the order of the checks as well as their texts.
TEST_F(SmtpSend, RefusalsComeInOrderAndBeforeAnyConnection) {
    FakeSmtpServer server({SmtpMode::StartTls, &cert});
    const int port = server.port();
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; their `auto&`
        // parameters take their types from this signature.
        void (*change)(models::EmailSettings&, email::OutgoingEmail&);
        const char* message;
    };
    const Case cases[] = {
        {"no host", [](auto& s, auto&) { s.smtp_host.reset(), s.smtp_username.reset(); },
         "Validation error: SMTP host not configured"},
        {"no user", [](auto& s, auto&) { s.smtp_username.reset(), s.smtp_password.reset(); },
         "Validation error: SMTP username not configured"},
        {"no password", [](auto& s, auto&) { s.smtp_password.reset(), s.from_email.reset(); },
         "Validation error: SMTP password not configured"},
        {"no from", [](auto& s, auto&) { s.from_email.reset(); }, "Validation error: From email not configured"},
        {"sealed password", [](auto& s, auto&) { s.smtp_password = "ENC:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"; },
         "Validation error: The mail password is sealed and the company's encryption password has not been "
         "entered in this run. Enter it, then try again."},
        {"bad from", [](auto& s, auto&) { s.from_email = "books@"; },
         "Validation error: The From address in your email settings is not a valid email address: Invalid email "
         "domain"},
        {"no @", [](auto&, auto& m) { m.to_email = "pat.customer.test"; },
         "Validation error: The recipient address is not a valid email address: Missing domain or user"},
        {"injected recipient", [](auto&, auto& m) { m.to_email = "pat@x.test>\r\nRCPT TO:<eve@x.test"; },
         "Validation error: The recipient address is not a valid email address: Invalid email user"},
        {"list recipient", [](auto&, auto& m) { m.to_email = "pat@x.test,eve@y.test"; },
         "Validation error: The recipient address is not a valid email address: Invalid email user"},
        {"comma in domain", [](auto&, auto& m) { m.to_email = "pat@x.test,y.test"; },
         "Validation error: The recipient address is not a valid email address: Invalid email domain"},
        {"bad reply-to", [](auto& s, auto&) { s.reply_to_email = "@acme.test"; },
         "Validation error: The Reply-To address in your email settings is not a valid email address: Invalid "
         "email user"},
        {"none off this machine",
         [](auto& s, auto&) { s.smtp_encryption = "none", s.smtp_host = "192.0.2.10"; },
         "Validation error: Failed to send email: The SMTP password would cross the network unencrypted. Choose "
         "TLS or SSL for this server."},
    };
    for (const auto& c : cases) {
        // Fresh copies for every row, so that one row's damage does not reach the next.
        auto settings = local_smtp(port, "tls");
        auto mail = simple_mail();
        c.change(settings, mail);
        EXPECT_EQ(error_text(email::send_email(settings, mail)), c.message) << c.name;
    }
    // The one server was shared by all rows, and its port was in the settings each time, so an
    // empty record shows that no row got as far as a command.
    EXPECT_TRUE(server.verbs().empty());

    // A host that is present but empty passes the first check and fails later.
    auto settings = local_smtp(port, "tls");
    settings.smtp_host = "";
    EXPECT_TRUE(error_text(email::send_email(settings, simple_mail())).starts_with(
        "Validation error: Failed to create SMTP transport: "));
}

// Sends twice with the same settings and mail, changed in between, and has Python parse the raw
// data, so the check does not rest on the sender's own idea of the format.
TEST_F(SmtpSend, MessageLayoutAsAMailReaderSeesIt) {
    FakeSmtpServer server({SmtpMode::StartTls, &cert});
    auto settings = local_smtp(server.port(), "tls");
    settings.reply_to_email = "  ";  // blank: no Reply-To, no failure
    // Needs both treatments at once: a character outside ASCII, which has to be encoded, and
    // quotes, which have to be escaped within the display name.
    settings.from_name = "Caf\u00e9 \"Books\"";
    email::OutgoingEmail mail = simple_mail();
    mail.to_email = "  pat@customer.test ";
    // A line break in a subject would start a new header. CR and LF each become a space, hence the
    // two spaces in the expected subject, and the reader must find no Bcc.
    mail.subject = "Invoice INV-1001\r\nBcc: x@y.com";
    mail.text_body.reset();
    mail.attachment = std::vector<std::uint8_t>{'%', 'P', 'D', 'F', '-', '1', '.', '4', '\n'};
    mail.attachment_name = "invoice_INV-1001.pdf";
    // The second send, in the failure text, runs only when the first one failed, so it does not
    // disturb the count of one message below.
    ASSERT_TRUE(email::send_email(settings, mail)) << error_text(email::send_email(settings, mail));
    ASSERT_EQ(server.messages().size(), 1u);
    // The blanks around the address are trimmed before it goes into the envelope.
    EXPECT_EQ(server.messages()[0].recipients, std::vector<std::string>{"<pat@customer.test>"});
    const std::string seen = describe_mail_with_python(server.messages()[0].data);
    // The attachment sits beside the pair of bodies, not among them: a reader picks one part of an
    // alternative, and the PDF must not be one of the choices.
    EXPECT_NE(seen.find("tree: multipart/mixed[multipart/alternative[text/plain,text/html],application/pdf("
                        "invoice_INV-1001.pdf)]\n"),
              std::string::npos)
        << seen;
    EXPECT_NE(seen.find("subject-headers: 1\nsubject: Invoice INV-1001  Bcc: x@y.com\nbcc: none\nreply-to: none\n"),
              std::string::npos)
        << seen;
    EXPECT_NE(seen.find("from: \"Caf\u00e9 \\\"Books\\\"\" <books@acme.test>"), std::string::npos) << seen;
    EXPECT_NE(seen.find("to: Pat Doe <pat@customer.test>"), std::string::npos) << seen;
    // With no text body set, a fixed sentence stands in for it, so the plain part exists in both
    // messages.
    EXPECT_NE(seen.find("text: Please view this email in an HTML-capable client."), std::string::npos) << seen;

    // Bytes without a name: no attachment; a set Reply-To is carried.
    settings.reply_to_email = " help@acme.test ";
    // The attachment bytes are still set; without a name they are left out, and the outer
    // multipart/mixed goes with them.
    mail.attachment_name.reset();
    mail.text_body = "Gr\u00fc\u00dfe & more";
    ASSERT_TRUE(email::send_email(settings, mail));
    ASSERT_EQ(server.messages().size(), 2u);
    const std::string second = describe_mail_with_python(server.messages()[1].data);
    EXPECT_NE(second.find("tree: multipart/alternative[text/plain,text/html]\n"), std::string::npos) << second;
    EXPECT_NE(second.find("reply-to: help@acme.test\n"), std::string::npos) << second;
    // Both layouts must have these headers once at the top, whether the outermost part is the
    // mixed or the alternative one.
    for (const std::string* m : {&seen, &second})
        EXPECT_NE(m->find("top-headers: Content-Type 1, Date 1, MIME-Version 1\n"), std::string::npos) << *m;
    EXPECT_NE(second.find("text: Gr\u00fc\u00dfe & more"), std::string::npos) << second;
}

// The third server option makes it turn the recipient down. The address itself passes the sender's
// own checks, so this refusal comes from the SMTP exchange and must be returned as an error with
// no message delivered.
TEST_F(SmtpSend, ServerRefusingTheRecipientIsASendFailure) {
    FakeSmtpServer server({SmtpMode::StartTls, &cert, true});
    Status r = email::send_email(local_smtp(server.port(), "tls"), simple_mail());
    EXPECT_TRUE(error_text(r).starts_with("Validation error: Failed to send email: ")) << error_text(r);
    EXPECT_TRUE(server.messages().empty());
}

}  // namespace
}  // namespace qv::test
