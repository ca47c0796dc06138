// The wording of one kind of message (a row of email_templates) and one row
// of the e-mail log (one row per send attempt).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// Placeholders in the three texts stand in double braces ("{{company_name}}").
// Read from JSON, `template_type`, `subject`, `body_html` and `is_active` are
// required.
struct EmailTemplate {
    std::optional<std::int64_t> id;
    std::string template_type;  // the key templates are read and written by
    std::string subject;
    std::string body_html;
    std::optional<std::string> body_text;  // none: the message has no text body of its own
    bool is_active = true;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
};
QV_JSON_RECORD_DECLARE(EmailTemplate);

// update_email_template's argument record.
struct TemplateArgs {
    EmailTemplate template_;  // required, under the key "template"
};
QV_JSON_RECORD_DECLARE(TemplateArgs);

// One attempt to send a message about one record. `status` is "sent" or
// "failed"; `error_message` holds the failure's text; `sent_at` is UTC
// ("YYYY-MM-DD HH:MM:SS").
struct EmailLogEntry {
    std::int64_t id = 0;
    std::string entity_type;
    std::int64_t entity_id = 0;
    std::string recipient_email;
    std::optional<std::string> recipient_name;
    std::string subject;
    std::optional<std::string> template_type;
    std::string status = "sent";
    std::optional<std::string> error_message;
    std::optional<std::string> sent_at;
};
QV_JSON_RECORD_DECLARE(EmailLogEntry);

}  // namespace qv::models
