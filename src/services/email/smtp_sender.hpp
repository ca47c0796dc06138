// The one place the program speaks SMTP: checks the company's settings,
// builds one MIME message and hands it to one SMTP connection (libcurl).
// Writes no log row and keeps no state between calls; blocks the calling
// thread for the exchange (60-second time-outs on connecting and on each
// reply). Call it with the company's connection unlocked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/email/email_settings.hpp"

namespace qv::email {

// An address with its optional display name (trimmed; absent when blank).
struct Mailbox {
    std::optional<std::string> name;
    std::string address;  // trimmed
};

// The address split at its last "@" and checked: local part, then domain.
// Refusal: validation "{label} is not a valid email address: {reason}" with
// the reason "Missing domain or user", "Invalid email user" or "Invalid email
// domain". CR, LF, "<", ">" and "," are refused wherever they stand.
Result<Mailbox> parse_mailbox(const std::optional<std::string>& name, std::string_view address,
                              std::string_view label);

// One outgoing message.
struct OutgoingEmail {
    std::string to_email;
    std::optional<std::string> to_name;
    std::string subject;
    std::string html_body;
    std::optional<std::string> text_body;  // none: a fixed line asking for an HTML-capable client
    std::optional<std::vector<std::uint8_t>> attachment;  // a PDF; sent only together with its name
    std::optional<std::string> attachment_name;
};

// The fixed plain part of a message that has no text body.
inline constexpr std::string_view kNoTextBodyFallback = "Please view this email in an HTML-capable client.";

// Sends `mail` with `settings`, whose password must already be opened. The
// checks run in this order, each a validation error, nothing sent before the
// last: "SMTP host not configured", "SMTP username not configured", "SMTP
// password not configured", "From email not configured" (absence only); a
// password still sealed; the From, recipient and Reply-To mailboxes; with
// "none", a server that is not this machine; "Failed to build email: …";
// "Failed to create SMTP transport: …"; "Failed to send email: …".
// Encryption: "none" plain, "ssl" TLS from the first byte, anything else
// STARTTLS, which the server must offer. Certificates and the host name are
// verified against the system's trusted certificates.
Status send_email(const models::EmailSettings& settings, OutgoingEmail mail);

// A failed send_email as the sentence a person reads: `lead` once, then the
// reason, without a kind prefix ("Validation error: ") and without the
// reason's own "Failed to send email: " ("Failed to send test email: the
// mail server ... could not be found").
std::string email_failure_text(const AppError& e, std::string_view lead = "Failed to send email: ");

// The refusal for a password that decrypt_field could not open.
extern const char* const kSealedMailPasswordText;

// Tests only: certificates in `pem_file` are trusted for TLS from now on
// instead of the system's (none: the system's again). Verification stays on.
void trust_smtp_certificates_for_tests(std::optional<std::string> pem_file);

}  // namespace qv::email
