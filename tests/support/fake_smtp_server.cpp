/*
 * Plays the receiving side of SMTP for a mail client under test, and supplies the certificate and
 * the mail reader that go with it. The constructor listens before it starts the thread, so the
 * port is known and clients can queue once it returns. The thread serves one connection after
 * another, each through a command loop that reads a line, records its verb and answers. What it
 * records is shared with the test's thread under one mutex, and the getters return copies.
 */
#include "support/fake_smtp_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>

#include "util/base64.hpp"

namespace qv::test {

namespace {

// Passes `x` as both issuer and subject, as fits a self-signed certificate. The "hash" value is
// computed from the public key, so the key must be set on `x` before this is called.
void fsmtp_add_ext(X509* x, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) throw std::runtime_error("certificate extension");
    // Adds a copy at the end (-1), so `ext` is still ours to free.
    X509_add_ext(x, ext, -1);
    X509_EXTENSION_free(ext);
}

// Reads and writes one connection, in the clear or over TLS.
class FsmtpLink {
public:
    explicit FsmtpLink(int fd) : fd_(fd) {}
    // Ends TLS but leaves the socket open; serve() closes it after session() has returned.
    ~FsmtpLink() {
        if (ssl_) {
            SSL_shutdown(ssl_);
            SSL_free(ssl_);
        }
    }
    bool start_tls(SSL_CTX* ctx) {
        ssl_ = SSL_new(ctx);
        SSL_set_fd(ssl_, fd_);
        // Bytes that came in the clear together with the STARTTLS line are dropped, so they can't
        // be taken for commands sent under TLS.
        buffer_.clear();
        return SSL_accept(ssl_) == 1;
    }
    bool tls() const { return ssl_ != nullptr; }
    void send(const std::string& line) {
        std::string out = line + "\r\n";
        // MSG_NOSIGNAL in the clear branch makes a write to a client that hung up fail instead of
        // raising SIGPIPE.
        if (ssl_) SSL_write(ssl_, out.data(), static_cast<int>(out.size()));
        else (void)::send(fd_, out.data(), out.size(), MSG_NOSIGNAL);
    }
    // Gives the next line without its CRLF. One read may bring several lines or part of one, so
    // the rest stays in `buffer_`: after "NOOP\r\nQU" the call returns "NOOP" and the next one
    // starts from "QU". False on a closed connection, an error or a receive timeout; an unfinished
    // line is then not reported.
    bool line(std::string& out) {
        for (;;) {
            auto end = buffer_.find("\r\n");
            if (end != std::string::npos) {
                out = buffer_.substr(0, end);
                buffer_.erase(0, end + 2);
                return true;
            }
            char chunk[4096];
            int n = ssl_ ? SSL_read(ssl_, chunk, sizeof chunk) : static_cast<int>(::recv(fd_, chunk, sizeof chunk, 0));
            if (n <= 0) return false;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

private:
    int fd_;
    SSL* ssl_ = nullptr;
    std::string buffer_;
};

// Invalid base64 becomes an empty string. AUTH PLAIN then answers 501, since the two NUL
// separators are missing, while AUTH LOGIN records an empty name or password.
std::string fsmtp_decode(const std::string& b64) {
    auto bytes = util::base64_decode(b64);
    if (!bytes) return "";
    return std::string(bytes->begin(), bytes->end());
}

// SMTP verbs ignore case, so "mail FROM:<a@b>" gives "MAIL". A line without a space is taken
// whole.
std::string fsmtp_upper_verb(const std::string& line) {
    std::string verb = line.substr(0, line.find(' '));
    for (char& c : verb) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return verb;
}

}  // namespace

// The fields and extensions are set before X509_sign, because the signature covers them; a later
// change would make it invalid.
TestCertificate make_test_certificate(const std::filesystem::path& dir) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* x = X509_new();
    // The field counts from zero, so 2 means X.509 version 3, the one that has extensions.
    X509_set_version(x, 2);
    std::random_device rd;
    ASN1_INTEGER_set(X509_get_serialNumber(x), static_cast<long>(rd() & 0x7fffffff));
    // Valid from an hour ago until a day from now, which leaves room for small clock differences.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 86400);
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1,
                               -1, 0);
    // The issuer equals the subject, and CA:TRUE with keyCertSign below lets a client load this
    // same certificate as its trust anchor.
    X509_set_issuer_name(x, name);
    fsmtp_add_ext(x, NID_basic_constraints, "critical,CA:TRUE");
    fsmtp_add_ext(x, NID_key_usage, "critical,digitalSignature,keyCertSign");
    fsmtp_add_ext(x, NID_subject_key_identifier, "hash");
    fsmtp_add_ext(x, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    X509_sign(x, key, EVP_sha256());
    TestCertificate c{dir / "smtp-cert.pem", dir / "smtp-key.pem"};
    FILE* f = std::fopen(c.cert_file.c_str(), "w");
    PEM_write_X509(f, x);
    std::fclose(f);
    f = std::fopen(c.key_file.c_str(), "w");
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    X509_free(x);
    EVP_PKEY_free(key);
    return c;
}

// `options` is copied, but `certificate` stays a pointer to the caller's object. It is read here
// and not by the thread, so it has to live until the constructor returns.
FakeSmtpServer::FakeSmtpServer(SmtpServerOptions options) : options_(options) {
    if (options_.mode != SmtpMode::Plain) {
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate_file(ctx, options_.certificate->cert_file.c_str(), SSL_FILETYPE_PEM);
        SSL_CTX_use_PrivateKey_file(ctx, options_.certificate->key_file.c_str(), SSL_FILETYPE_PEM);
        ssl_ctx_ = ctx;
    }
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname reads back below; tests running
    // side by side don't collide.
    addr.sin_port = 0;
    ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_fd_, 8);
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, because serve() uses the socket and the TLS context set up above.
    thread_ = std::thread([this] { serve(); });
}

// The join comes before the close and the SSL_CTX_free, since the thread still uses both. A
// session in progress is not cut off: with a silent client the join waits until the receive
// timeout ends it.
FakeSmtpServer::~FakeSmtpServer() {
    stopping_ = true;
    ::shutdown(listen_fd_, SHUT_RDWR);  // wakes accept()
    thread_.join();
    ::close(listen_fd_);
    if (ssl_ctx_) SSL_CTX_free(static_cast<SSL_CTX*>(ssl_ctx_));
}

std::vector<std::string> FakeSmtpServer::verbs() const {
    // The copy is made under the lock, so a test may call this while the thread is still
    // recording.
    std::lock_guard<std::mutex> g(mutex_);
    return verbs_;
}
std::vector<std::string> FakeSmtpServer::credentials() const {
    std::lock_guard<std::mutex> g(mutex_);
    return credentials_;
}
std::vector<ReceivedMail> FakeSmtpServer::messages() const {
    std::lock_guard<std::mutex> g(mutex_);
    return messages_;
}

void FakeSmtpServer::serve() {
    while (!stopping_) {
        int fd = ::accept(listen_fd_, nullptr, nullptr);
        // The shutdown() in the destructor makes accept() fail, which ends the loop.
        if (fd < 0) break;
        // Limits each receive to 10 seconds. Without it a client that stays connected and silent
        // would hold the thread, and with it the destructor, forever.
        timeval tv{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        session(fd);
        ::close(fd);
    }
}

void FakeSmtpServer::session(int fd) {
    FsmtpLink link(fd);
    auto* ctx = static_cast<SSL_CTX*>(ssl_ctx_);
    // With implicit TLS the handshake comes before the greeting; a failed one ends the session
    // without a word of SMTP.
    if (options_.mode == SmtpMode::ImplicitTls && !link.start_tls(ctx)) return;
    link.send("220 localhost ESMTP test server");
    ReceivedMail mail;
    std::string line;
    // Takes the lock for the one push, not for the session, so the getters don't wait on the
    // network. Lines read inside AUTH and DATA don't pass through here.
    auto record = [&](const std::string& verb) {
        std::lock_guard<std::mutex> g(mutex_);
        verbs_.push_back(verb);
    };
    auto authenticated = [&](const std::string& user, const std::string& password) {
        std::lock_guard<std::mutex> g(mutex_);
        credentials_.push_back(user + "\n" + password);
    };
    while (link.line(line)) {
        const std::string verb = fsmtp_upper_verb(line);
        record(verb);
        // "MAIL FROM:<a@b>" gives "FROM:<a@b>"; a bare "QUIT" gives an empty string.
        const std::string arg = line.size() > verb.size() + 1 ? line.substr(verb.size() + 1) : "";
        if (verb == "EHLO" || verb == "HELO") {
            link.send("250-localhost");
            // A hyphen after the code announces more lines, a space marks the last one. STARTTLS
            // is no longer offered once TLS is on, and asking for it then ends in the 502 branch.
            if (options_.mode == SmtpMode::StartTls && !link.tls()) link.send("250-STARTTLS");
            link.send("250-AUTH PLAIN LOGIN");
            link.send("250 8BITMIME");
        } else if (verb == "STARTTLS" && options_.mode == SmtpMode::StartTls && !link.tls()) {
            link.send("220 Ready to start TLS");
            if (!link.start_tls(ctx)) return;
        } else if (verb == "AUTH" && arg.rfind("PLAIN", 0) == 0) {
            // Skips the six characters of "PLAIN ". The client may send its response on the same
            // line or wait for the empty 334 prompt.
            std::string b64 = arg.size() > 6 ? arg.substr(6) : "";
            if (b64.empty()) {
                link.send("334 ");
                if (!link.line(b64)) return;
            }
            std::string plain = fsmtp_decode(b64);
            // The decoded form is identity, NUL, user, NUL, password. For "\0mailer\0pw" the NULs
            // are at 0 and 7, so the user is the 6 characters from 1 and the password starts at 8.
            auto first = plain.find('\0');
            auto second = plain.find('\0', first + 1);
            if (first == std::string::npos || second == std::string::npos) {
                link.send("501 malformed");
                continue;
            }
            // No check against expected values: whatever well-formed credentials arrive are
            // recorded and accepted.
            authenticated(plain.substr(first + 1, second - first - 1), plain.substr(second + 1));
            link.send("235 Authentication successful");
        } else if (verb == "AUTH" && arg.rfind("LOGIN", 0) == 0) {
            std::string user, password;
            // The user name may come on the AUTH line, which saves the first prompt; the password
            // is always asked for.
            if (arg.size() > 6) user = arg.substr(6);
            else {
                link.send("334 VXNlcm5hbWU6");
                if (!link.line(user)) return;
            }
            link.send("334 UGFzc3dvcmQ6");
            if (!link.line(password)) return;
            authenticated(fsmtp_decode(user), fsmtp_decode(password));
            link.send("235 Authentication successful");
        } else if (verb == "MAIL") {
            // Starts a fresh envelope, so the recipients of an earlier message on this connection
            // don't carry over.
            mail = ReceivedMail{};
            // Keeps what follows the colon as sent, angle brackets and parameters included:
            // "FROM:<a@b>" is stored as "<a@b>". Without a colon, npos + 1 wraps to 0 and the
            // whole argument is kept.
            mail.mail_from = arg.substr(arg.find(':') + 1);
            link.send("250 OK");
        } else if (verb == "RCPT") {
            if (options_.refuse_recipients) {
                link.send("550 5.1.1 Mailbox unavailable");
                // A refused recipient isn't stored, and the session goes on.
                continue;
            }
            mail.recipients.push_back(arg.substr(arg.find(':') + 1));
            link.send("250 OK");
        } else if (verb == "DATA") {
            link.send("354 End data with <CR><LF>.<CR><LF>");
            std::string data;
            while (link.line(line) && line != ".") {
                // A sender doubles a leading dot so that the line can't be taken for the end mark;
                // "..x" becomes ".x" again.
                if (line.starts_with("..")) line.erase(0, 1);
                data += line + "\r\n";
            }
            mail.data = std::move(data);
            mail.over_tls = link.tls();
            {
                std::lock_guard<std::mutex> g(mutex_);
                messages_.push_back(mail);
            }
            link.send("250 OK queued");
        } else if (verb == "QUIT") {
            link.send("221 Bye");
            return;
        } else if (verb == "RSET" || verb == "NOOP") {
            link.send("250 OK");
        } else {
            link.send("502 Command not implemented");
        }
    }
}

std::string describe_mail_with_python(const std::string& raw) {
    // mkstemp replaces the X's in place, so `name` holds the path of the created file afterwards.
    char name[] = "/tmp/quorvane-mail-XXXXXX";
    int fd = ::mkstemp(name);
    if (fd < 0) return "mkstemp failed";
    ::close(fd);
    {
        // The inner scope closes the stream, which puts the whole message on disk before Python
        // opens it.
        std::ofstream out(name, std::ios::binary);
        out << raw;
    }
    const std::string script = R"PY(
import sys, email
from email import policy
with open(sys.argv[1], 'rb') as f:
    m = email.message_from_binary_file(f, policy=policy.default)
def tree(p):
    t = p.get_content_type()
    if p.is_multipart():
        return t + '[' + ','.join(tree(c) for c in p.iter_parts()) + ']'
    fn = p.get_filename()
    return t + ('(' + fn + ')' if fn else '')
print('tree: ' + tree(m))
print('subject-headers: %d' % len(m.get_all('Subject', [])))
print('subject: ' + str(m['Subject']))
print('bcc: ' + (str(m['Bcc']) if m['Bcc'] is not None else 'none'))
print('reply-to: ' + (str(m['Reply-To']) if m['Reply-To'] is not None else 'none'))
print('from: ' + str(m['From']))
print('to: ' + str(m['To']))
body = m.get_body(preferencelist=('plain',))
print('text: ' + (body.get_content().rstrip('\n') if body is not None else 'none'))
html = m.get_body(preferencelist=('html',))
print('html: ' + (html.get_content().rstrip('\n') if html is not None else 'none'))
print('top-headers: Content-Type %d, Date %d, MIME-Version %d' % (len(m.get_all('Content-Type', [])), len(m.get_all('Date', [])), len(m.get_all('MIME-Version', []))))
)PY";
    const std::string script_file = std::string(name) + ".py";
    {
        std::ofstream out(script_file);
        out << script;
    }
    // stderr is joined to the output, so a Python error shows up in the returned text and thus in
    // a failed comparison.
    std::string command = "python3 " + script_file + " " + name + " 2>&1";
    std::string result;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) result.append(buf, n);
        ::pclose(p);
    }
    std::filesystem::remove(name);
    std::filesystem::remove(script_file);
    return result;
}

}  // namespace qv::test
