// The company's SMTP account (row 1 of email_settings) and the remote argument
// record of update_email_settings. Nothing is range-checked on reading: the
// save checks the port, the encryption text and the addresses, and decides
// `is_configured` itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

struct EmailSettings {
    std::int64_t id = 1;  // required; always 1
    std::optional<std::string> smtp_host;
    std::int32_t smtp_port = 587;  // required; the save wants 1 to 65535
    std::optional<std::string> smtp_username;
    std::optional<std::string> smtp_password;  // stored sealed when field encryption is on
    std::string smtp_encryption = "tls";       // required; "none", "ssl" or "tls" (STARTTLS)
    std::optional<std::string> from_email;
    std::optional<std::string> from_name;
    std::optional<std::string> reply_to_email;
    bool is_configured = false;  // required; recomputed by the save, never taken from the caller
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
};
QV_JSON_RECORD_DECLARE(EmailSettings);

// Remote update_email_settings. Its messages name it "SettingsArgs", as does
// the direct-deposit settings record of the same shape.
struct EmailSettingsArgs {
    EmailSettings settings;  // required
};
QV_JSON_RECORD_DECLARE(EmailSettingsArgs);

}  // namespace qv::models
