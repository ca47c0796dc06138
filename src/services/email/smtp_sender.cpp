// send_email over libcurl's SMTP with its MIME builder. The message is
// multipart/alternative (text/plain, then text/html), inside multipart/mixed
// with one application/pdf part when an attachment is given.
#include "services/email/smtp_sender.hpp"

#include "util/curl_library.hpp"

#include <cctype>

#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "services/crypto/sealed_value.hpp"
#include "services/email/mail_headers.hpp"
#include "util/text.hpp"

namespace qv::email {

// The refusal when the stored password still has its sealed prefix, which would otherwise be sent
// to the server as the password.
const char* const kSealedMailPasswordText =
    "The mail password is sealed and the company's encryption password has not been entered in this run. Enter "
    "it, then try again.";

namespace {

// Guards g_smtp_trust_file, which a test may set while another thread sends.
std::mutex g_smtp_trust_mutex;
// The PEM file of certificates to trust; without one, libcurl keeps its default set.
std::optional<std::string> g_smtp_trust_file;

// Returns a copy made under the lock, so a send keeps one value even if the setting changes
// meanwhile.
std::optional<std::string> smtp_trust_file() {
    std::lock_guard<std::mutex> lock(g_smtp_trust_mutex);
    return g_smtp_trust_file;
}

// Characters that would break an address out of its header line, its angle brackets or a
// comma-separated list. Both halves of an address are checked against them.
bool smtp_forbidden_char(unsigned char c) {
    return c == '\r' || c == '\n' || c == '<' || c == '>' || c == ',' || c < 0x20 || c == 0x7F;
}

// The local part: dot-atom characters, or any printable text without the
// refused characters, spaces, quotes and brackets.
bool smtp_valid_user(std::string_view user) {
    // The limit counts bytes, not characters: 64 pass and 65 do not.
    if (user.empty() || user.size() > 64) return false;
    for (unsigned char c : user) {
        if (smtp_forbidden_char(c)) return false;
        if (c == ' ' || c == '"' || c == '(' || c == ')' || c == '[' || c == ']' || c == ';' || c == ':' ||
            c == '\\' || c == '@')
            return false;
    }
    return true;
}

// The domain: dot-separated labels of letters, digits and hyphens (or
// non-ASCII), no label empty or edged with a hyphen; or "[address]".
bool smtp_valid_domain(std::string_view domain) {
    // An empty domain must be refused first, because front() and back() below need at least one
    // character.
    if (domain.empty() || domain.size() > 253) return false;
    for (unsigned char c : domain)
        if (smtp_forbidden_char(c)) return false;
    if (domain.front() == '[') {
        // At least three characters, so "[]" without an address is refused.
        if (domain.back() != ']' || domain.size() < 3) return false;
        for (char c : domain.substr(1, domain.size() - 2))
            if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == '.' || c == ':')) return false;
        return true;
    }
    std::size_t start = 0;
    // The `<=` lets the loop see the empty label after a final dot: "example.com." reaches start
    // 12, equal to its size, and is refused. "a..b" fails on its empty middle label.
    while (start <= domain.size()) {
        std::size_t dot = domain.find('.', start);
        // Without a further dot the count is npos, which takes the rest of the text as the last
        // label.
        std::string_view label = domain.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (unsigned char c : label)
            if (!(std::isalnum(c) || c == '-' || c >= 0x80)) return false;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return true;
}

bool smtp_is_loopback(std::string_view host) {
    if (util::ascii_iequal(host, "localhost") || host == "::1" || host == "[::1]") return true;
    if (!host.starts_with("127.")) return false;
    int parts = 0;
    std::size_t start = 0;
    while (start <= host.size()) {
        std::size_t dot = host.find('.', start);
        std::string_view p = host.substr(start, dot == std::string_view::npos ? dot : dot - start);
        // At most three digits a part keeps the value below 1000, so the sum cannot overflow.
        if (p.empty() || p.size() > 3) return false;
        int v = 0;
        for (char c : p) {
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        if (v > 255) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // A fifth part also ends here as false, since the count must be exactly four.
    return parts == 4;
}

// A name TLS can verify a certificate against: a DNS name or an IP address.
bool smtp_valid_server_name(std::string_view host) {
    if (host.empty()) return false;
    // A colon can only mean a bare IPv6 address here, because the host is stored apart from its
    // port. It is checked for its characters only, not its full form.
    if (host.find(':') != std::string_view::npos) {
        for (char c : host)
            if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.')) return false;
        return true;
    }
    return smtp_valid_domain(host);
}

// One deleter for the three libcurl handle types, so that every early return in send_email
// releases what was built so far.
struct SmtpCurlFree {
    void operator()(CURL* h) const { curl::easy_cleanup(h); }
    void operator()(curl_mime* m) const { curl::mime_free(m); }
    void operator()(curl_slist* l) const { curl::slist_free_all(l); }
};

// Gives every failure of this sender the same error kind, with a text meant for the user.
AppError smtp_fail(std::string text) { return AppError::validation(std::move(text)); }

// One part of the alternative: UTF-8 text, quoted-printable.
CURLcode smtp_text_part(curl_mime* mime, const std::string& body, const char* type) {
    curl_mimepart* part = curl::mime_addpart(mime);
    if (!part) return CURLE_OUT_OF_MEMORY;
    if (auto rc = curl::mime_data(part, body.data(), body.size()); rc != CURLE_OK) return rc;
    if (auto rc = curl::mime_type(part, type); rc != CURLE_OK) return rc;
    return curl::mime_encoder(part, "quoted-printable");
}

std::string smtp_url(const models::EmailSettings& s) {
    const std::string& host = *s.smtp_host;
    bool v6 = host.find(':') != std::string::npos && !host.starts_with('[');
    std::string shown = v6 ? "[" + host + "]" : host;
    // "ssl" speaks TLS from the first byte. "tls" starts as plain smtp and is upgraded, which
    // CURLOPT_USE_SSL in send_email makes compulsory.
    const char* scheme = s.smtp_encryption == "ssl" ? "smtps" : "smtp";
    return fmt::format("{}://{}:{}", scheme, shown, static_cast<std::uint16_t>(s.smtp_port));
}

}  // namespace

// Checks and trims an address before it goes into a header or the envelope. `label` opens the
// error text, so the user learns which address is wrong.
Result<Mailbox> parse_mailbox(const std::optional<std::string>& name, std::string_view address,
                              std::string_view label) {
    auto refuse = [&](std::string_view why) {
        return fail(AppError::validation(fmt::format("{} is not a valid email address: {}", label, why)));
    };
    std::string_view addr = util::trim_blanks(address);
    // Splits at the last "@": in "a@b@c" the user part becomes "a@b", which smtp_valid_user
    // refuses for its "@".
    std::size_t at = addr.rfind('@');
    if (at == std::string_view::npos) return refuse("Missing domain or user");
    if (!smtp_valid_user(addr.substr(0, at))) return refuse("Invalid email user");
    if (!smtp_valid_domain(addr.substr(at + 1))) return refuse("Invalid email domain");
    Mailbox m;
    m.address = std::string(addr);
    if (name) {
        std::string_view n = util::trim_blanks(*name);
        // A blank name is left unset, so the header shows the bare address and not an empty pair
        // of quotes.
        if (!n.empty()) m.name = std::string(n);
    }
    return m;
}

namespace {

// The words for the failures a person can mend in the e-mail settings or
// the network; none for the others (the mail server's own answer is kept).
std::optional<std::string> smtp_failure_words(CURLcode rc, const models::EmailSettings& s) {
    const std::string server = s.smtp_host.value_or("") + ":" + std::to_string(static_cast<std::uint16_t>(s.smtp_port));
    // A refused connection and a timeout share one text, as the user has the same things to check.
    // Any other code returns nothing, and the caller falls back on libcurl's own message.
    switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return "the mail server " + s.smtp_host.value_or("") +
                   " could not be found. Check the server name in Settings \xE2\x86\x92 Email and that this computer "
                   "is online, then send again.";
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
            return "Quorvane could not reach the mail server at " + server +
                   ". Check the server and port in Settings \xE2\x86\x92 Email and that this computer is online, "
                   "then send again.";
        case CURLE_LOGIN_DENIED:
            return "the mail server refused the user name or password. Check them in Settings \xE2\x86\x92 Email.";
        default: return std::nullopt;
    }
}

}  // namespace

// Applies to the whole process and to later sends until it is called again; nullopt restores the
// default certificates.
void trust_smtp_certificates_for_tests(std::optional<std::string> pem_file) {
    std::lock_guard<std::mutex> lock(g_smtp_trust_mutex);
    g_smtp_trust_file = std::move(pem_file);
}

// Works in three stages: check settings and addresses, build the MIME message, then configure the
// handle and send. The checks come first, so a bad setting fails with its own text before any
// connection. The call blocks until the server has answered or a limit is reached. Each failure is
// returned as an error and none is logged here; callers write the log rows.
Status send_email(const models::EmailSettings& s, OutgoingEmail mail) {
    if (!s.smtp_host) return fail(smtp_fail("SMTP host not configured"));
    if (!s.smtp_username) return fail(smtp_fail("SMTP username not configured"));
    if (!s.smtp_password) return fail(smtp_fail("SMTP password not configured"));
    if (!s.from_email) return fail(smtp_fail("From email not configured"));
    if (crypto::has_sealed_prefix(*s.smtp_password)) return fail(smtp_fail(kSealedMailPasswordText));

    auto from = parse_mailbox(s.from_name, *s.from_email, "The From address in your email settings");
    if (!from) return fail(from.error());
    auto to = parse_mailbox(mail.to_name, mail.to_email, "The recipient address");
    if (!to) return fail(to.error());
    std::optional<Mailbox> reply_to;
    // A blank reply-to counts as none, while one that is filled in but invalid stops the send.
    if (s.reply_to_email && !util::trim_blanks(*s.reply_to_email).empty()) {
        auto r = parse_mailbox(std::nullopt, *s.reply_to_email, "The Reply-To address in your email settings");
        if (!r) return fail(r.error());
        reply_to = std::move(*r);
    }
    const bool plain = s.smtp_encryption == "none";
    // With "none" the password travels in clear text, so that mode is accepted only towards this
    // computer.
    if (plain && !smtp_is_loopback(*s.smtp_host))
        return fail(smtp_fail(
            "Failed to send email: The SMTP password would cross the network unencrypted. Choose TLS or SSL for "
            "this server."));

    if (auto started = curl::start(); !started) return fail(smtp_fail("Failed to send email: " + started.error()));
    // Declared before the MIME parts and lists, so it is destroyed after them: locals are released
    // in reverse order.
    std::unique_ptr<CURL, SmtpCurlFree> curl(curl::easy_init());
    if (!curl) return fail(smtp_fail("Failed to create SMTP transport: the SMTP client could not start"));
    CURL* h = curl.get();

    // The message.
    auto build_failed = [](CURLcode rc) {
        return fail(smtp_fail(std::string("Failed to build email: ") + curl::easy_strerror(rc)));
    };
    // Both the bytes and the name are needed; with only one of them the mail goes without an
    // attachment.
    const bool attach = mail.attachment && mail.attachment_name;
    std::unique_ptr<curl_mime, SmtpCurlFree> top(curl::mime_init(h));
    if (!top) return build_failed(CURLE_OUT_OF_MEMORY);
    // Without an attachment the top container itself holds the two texts. With one, they go into a
    // nested container and the top holds that and the PDF.
    curl_mime* alternative = top.get();
    std::unique_ptr<curl_mime, SmtpCurlFree> nested;
    if (attach) {
        nested.reset(curl::mime_init(h));
        if (!nested) return build_failed(CURLE_OUT_OF_MEMORY);
        alternative = nested.get();
    }
    const std::string text = mail.text_body ? *mail.text_body : std::string(kNoTextBodyFallback);
    // Plain text must come first: in multipart/alternative the later part is the preferred one, so
    // readers that can show HTML pick the HTML.
    if (auto rc = smtp_text_part(alternative, text, "text/plain; charset=utf-8"); rc != CURLE_OK)
        return build_failed(rc);
    if (auto rc = smtp_text_part(alternative, mail.html_body, "text/html; charset=utf-8"); rc != CURLE_OK)
        return build_failed(rc);
    if (attach) {
        curl_mimepart* alt_part = curl::mime_addpart(top.get());
        if (!alt_part) return build_failed(CURLE_OUT_OF_MEMORY);
        // On success the part takes over the nested container, and `nested` must let go of it or
        // it would be freed twice. On failure `nested` still owns it and frees it on return.
        if (auto rc = curl::mime_subparts(alt_part, nested.get()); rc != CURLE_OK) return build_failed(rc);
        (void)nested.release();  // owned by the part now
        if (auto rc = curl::mime_type(alt_part, "multipart/alternative"); rc != CURLE_OK) return build_failed(rc);
        curl_mimepart* pdf = curl::mime_addpart(top.get());
        if (!pdf) return build_failed(CURLE_OUT_OF_MEMORY);
        const auto& bytes = *mail.attachment;
        if (auto rc = curl::mime_data(pdf, reinterpret_cast<const char*>(bytes.data()), bytes.size());
            rc != CURLE_OK)
            return build_failed(rc);
        if (auto rc = curl::mime_type(pdf, "application/pdf"); rc != CURLE_OK) return build_failed(rc);
        // PDF bytes are binary, and Base64 carries them through servers that accept only text
        // lines.
        if (auto rc = curl::mime_encoder(pdf, "base64"); rc != CURLE_OK) return build_failed(rc);
        std::string disposition = "Content-Disposition: " + attachment_disposition(*mail.attachment_name);
        curl_slist* part_headers = curl::slist_append(nullptr, disposition.c_str());
        if (!part_headers) return build_failed(CURLE_OUT_OF_MEMORY);
        // The 1 hands the list to the part, which frees it with the message. If the call fails the
        // list is still ours, hence the explicit free.
        if (auto rc = curl::mime_headers(pdf, part_headers, 1); rc != CURLE_OK) {
            curl::slist_free_all(part_headers);
            return build_failed(rc);
        }
    }
    std::unique_ptr<curl_slist, SmtpCurlFree> headers;
    for (const std::string& line :
         {"Date: " + mail_date_now(), "From: " + format_mailbox(from->name, from->address),
          "To: " + format_mailbox(to->name, to->address), "Subject: " + encode_header_text(mail.subject)}) {
        // Appending to a list that has entries returns the same head. The old pointer is therefore
        // released before reset, which would otherwise free the list it is about to keep. A failed
        // append leaves the old list with `headers`.
        curl_slist* next = curl::slist_append(headers.get(), line.c_str());
        if (!next) return build_failed(CURLE_OUT_OF_MEMORY);
        (void)headers.release();
        headers.reset(next);
    }
    std::vector<std::string> extra;
    if (reply_to) extra.push_back("Reply-To: " + format_mailbox(std::nullopt, reply_to->address));
    // Without an attachment the top container is the alternative itself, and libcurl would label
    // it multipart/mixed by default. With one, that default is right and the nested part carries
    // the alternative type.
    if (!attach) extra.push_back("Content-Type: multipart/alternative");
    for (const auto& line : extra) {
        curl_slist* next = curl::slist_append(headers.get(), line.c_str());
        if (!next) return build_failed(CURLE_OUT_OF_MEMORY);
        (void)headers.release();
        headers.reset(next);
    }

    // The transport.
    if (!plain && !smtp_valid_server_name(*s.smtp_host))
        return fail(smtp_fail(fmt::format("Failed to create SMTP transport: \"{}\" is not a valid server name",
                                          header_safe(*s.smtp_host))));
    // libcurl keeps a pointer to this list, as it does for the headers, and does not copy it, so
    // both must live until the transfer has ended.
    std::unique_ptr<curl_slist, SmtpCurlFree> recipients(
        curl::slist_append(nullptr, ("<" + to->address + ">").c_str()));
    if (!recipients) return build_failed(CURLE_OUT_OF_MEMORY);
    const std::string url = smtp_url(s);
    const std::string sender = "<" + from->address + ">";
    char errors[CURL_ERROR_SIZE] = {0};
    const auto trust = smtp_trust_file();
    // The chain stops at the first option libcurl refuses, and nothing is sent then. This matters
    // most for the TLS options: with CURLUSESSL_ALL a server that offers no encryption fails the
    // send before the login, and the peer and host checks require a valid certificate issued for
    // this server name. The 60-second limits cover connecting and each wait for a server reply,
    // not the whole transfer. NOSIGNAL keeps libcurl from using signals, which matters in a
    // program with threads.
    bool set = curl::easy_setopt(h, CURLOPT_URL, url.c_str()) == CURLE_OK &&
               curl::easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps") == CURLE_OK &&
               curl::easy_setopt(h, CURLOPT_ERRORBUFFER, errors) == CURLE_OK &&
               curl::easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
               curl::easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 60L) == CURLE_OK &&
               curl::easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, 60L) == CURLE_OK &&
               curl::easy_setopt(h, CURLOPT_USE_SSL, plain ? static_cast<long>(CURLUSESSL_NONE)
                                                          : static_cast<long>(CURLUSESSL_ALL)) == CURLE_OK &&
               curl::easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
               curl::easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
               (!trust || curl::easy_setopt(h, CURLOPT_CAINFO, trust->c_str()) == CURLE_OK) &&
               curl::easy_setopt(h, CURLOPT_USERNAME, s.smtp_username->c_str()) == CURLE_OK &&
               curl::easy_setopt(h, CURLOPT_PASSWORD, s.smtp_password->c_str()) == CURLE_OK &&
               curl::easy_setopt(h, CURLOPT_MAIL_FROM, sender.c_str()) == CURLE_OK &&
               curl::easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get()) == CURLE_OK &&
               curl::easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
               curl::easy_setopt(h, CURLOPT_MIMEPOST, top.get()) == CURLE_OK;
    if (!set) return fail(smtp_fail("Failed to create SMTP transport: the SMTP client refused its settings"));

    CURLcode rc = curl::easy_perform(h);
    if (rc != CURLE_OK) {
        if (auto words = smtp_failure_words(rc, s)) return fail(smtp_fail("Failed to send email: " + *words));
        // The error buffer is more exact than the general text for the code, but it can be empty,
        // so the general text stands in.
        std::string why = errors[0] ? std::string(errors) : std::string(curl::easy_strerror(rc));
        while (!why.empty() && (why.back() == '\n' || why.back() == '\r')) why.pop_back();
        return fail(smtp_fail("Failed to send email: " + why));
    }
    return {};
}

// Swaps the standard opening for `lead`, so that it does not appear twice: with the lead "Failed
// to send test email: ", the message "Failed to send email: no route" becomes "Failed to send test
// email: no route". A message without that opening, such as "SMTP host not configured", is kept
// whole behind the lead.
std::string email_failure_text(const AppError& e, std::string_view lead) {
    constexpr std::string_view kLead = "Failed to send email: ";
    std::string_view why = e.message();
    if (why.starts_with(kLead)) why.remove_prefix(kLead.size());
    return std::string(lead) + std::string(why);
}

}  // namespace qv::email
