// Header texts of an outgoing message, safe against header injection: CR and
// LF become spaces, display names are quoted, non-ASCII text is written as
// RFC 2047 encoded words and a non-ASCII file name as an RFC 2231 parameter.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::email {

// `text` with every CR and LF replaced by a space.
std::string header_safe(std::string_view text);

// An unstructured header value (Subject): ASCII as it is, else encoded words.
std::string encode_header_text(std::string_view text);

// "Name <addr>" with the name quoted (or encoded), or "<addr>" without one.
std::string format_mailbox(const std::optional<std::string>& name, std::string_view address);

// The Content-Disposition value of an attachment named `file_name`.
std::string attachment_disposition(std::string_view file_name);

// The current time as an RFC 5322 Date value, in UTC.
std::string mail_date_now();

}  // namespace qv::email
