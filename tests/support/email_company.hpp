// A company whose commands run through the real dispatch, with its SMTP
// settings pointed at a local test server (STARTTLS unless told otherwise)
// whose certificate the SMTP layer trusts for the test's length.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lib/app_state.hpp"
#include "services/email/smtp_sender.hpp"
#include "support/dispatch_call.hpp"
#include "support/fake_smtp_server.hpp"
#include "support/invoice_company.hpp"
#include "support/temp_dir.hpp"

namespace qv::test {

inline constexpr const char* kTestMailPassword = "pw-Zq81-secret";

class EmailCommandsTest : public ::testing::Test {
protected:
    InvoiceCompany co;
    lib::AppState state;
    TempDir dir;
    TestCertificate cert = make_test_certificate(dir.path());
    std::unique_ptr<FakeSmtpServer> server;

    void SetUp() override {
        state.database = co.shared();
        email::trust_smtp_certificates_for_tests(cert.cert_file.string());
    }
    void TearDown() override { email::trust_smtp_certificates_for_tests(std::nullopt); }

    lib::CommandReply call(std::string_view name, std::string_view args = "{}") {
        return dispatch_and_wait(state, name, args);
    }
    // Starts a server and stores settings that reach it (configured).
    void mail_server(SmtpMode mode = SmtpMode::StartTls, bool refuse_recipients = false) {
        server = std::make_unique<FakeSmtpServer>(SmtpServerOptions{mode, &cert, refuse_recipients});
        co.exec("UPDATE email_settings SET smtp_host = '127.0.0.1', smtp_port = " + std::to_string(server->port()) +
                ", smtp_username = 'mailer', smtp_password = '" + kTestMailPassword + "', smtp_encryption = '" +
                (mode == SmtpMode::ImplicitTls ? "ssl" : "tls") +
                "', from_email = 'books@acme.test', from_name = 'Acme Books', is_configured = 1 WHERE id = 1");
        co.exec("UPDATE company_settings SET company_name = 'Smith & Sons' WHERE id = 1");
    }
    // The last message the server accepted, as a mail reader sees it.
    std::string last_mail() {
        auto m = server->messages();
        return m.empty() ? std::string("(no message)") : describe_mail_with_python(m.back().data);
    }
};

}  // namespace qv::test
