// A small SMTP server on 127.0.0.1 for the e-mail tests: plain, offering
// STARTTLS, or TLS from the first byte, with AUTH PLAIN and LOGIN. It keeps
// every command verb it was sent, the credentials it saw and each message it
// accepted. One connection at a time, on its own thread; a message is stored
// before its "250" goes out, so it is there when the client's send returns.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv::test {

// A self-signed certificate for "localhost" and 127.0.0.1 (PEM files).
struct TestCertificate {
    std::filesystem::path cert_file;
    std::filesystem::path key_file;
};
TestCertificate make_test_certificate(const std::filesystem::path& dir);

enum class SmtpMode { Plain, StartTls, ImplicitTls };

struct ReceivedMail {
    std::string mail_from;
    std::vector<std::string> recipients;
    std::string data;  // the message as sent, CRLF line ends, dot-stuffing removed
    bool over_tls = false;
};

struct SmtpServerOptions {
    SmtpMode mode = SmtpMode::Plain;
    const TestCertificate* certificate = nullptr;  // required for the two TLS modes
    bool refuse_recipients = false;                // answer RCPT with 550
};

class FakeSmtpServer {
public:
    explicit FakeSmtpServer(SmtpServerOptions options);
    ~FakeSmtpServer();
    FakeSmtpServer(const FakeSmtpServer&) = delete;
    FakeSmtpServer& operator=(const FakeSmtpServer&) = delete;

    int port() const { return port_; }
    // Verbs in the order received ("EHLO", "STARTTLS", "AUTH", "MAIL", …).
    std::vector<std::string> verbs() const;
    // "user\npassword" of every successful AUTH.
    std::vector<std::string> credentials() const;
    std::vector<ReceivedMail> messages() const;

private:
    void serve();
    void session(int fd);

    SmtpServerOptions options_;
    int listen_fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> verbs_;
    std::vector<std::string> credentials_;
    std::vector<ReceivedMail> messages_;
    void* ssl_ctx_ = nullptr;
    std::thread thread_;
};

// The message's structure as Python's email package reads it, one line each:
//   tree: multipart/mixed[multipart/alternative[text/plain,text/html],application/pdf(invoice_1.pdf)]
//   subject-headers: 1
//   subject: <decoded subject>
//   bcc: <none or the header>
//   reply-to: <none or the header>
//   from: / to: <decoded headers>
//   text: <the decoded text/plain part>
//   html: <the decoded text/html part>
//   top-headers: Content-Type 1, Date 1, MIME-Version 1
std::string describe_mail_with_python(const std::string& raw);

}  // namespace qv::test
