/*
 * Field tables for e-mail templates, the argument that wraps one, and the e-mail log entries.
 */
#include "models/email/email_template.hpp"

#include "json/record.hpp"

namespace qv::models {

// The id and both time stamps are `defaulted`, so a caller can send a template without them; the
// type, subject, HTML body and active flag carry no such mark.
QV_JSON_RECORD(EmailTemplate, field("id", &Self::id, defaulted), field("template_type", &Self::template_type),
               field("subject", &Self::subject), field("body_html", &Self::body_html),
               field("body_text", &Self::body_text, defaulted), field("is_active", &Self::is_active),
               field("created_at", &Self::created_at, defaulted), field("updated_at", &Self::updated_at, defaulted));

// `template` is a C++ keyword, hence the member's trailing underscore; the JSON key goes without
// it.
QV_JSON_RECORD(TemplateArgs, field("template", &Self::template_));

QV_JSON_RECORD(EmailLogEntry, field("id", &Self::id), field("entity_type", &Self::entity_type),
               field("entity_id", &Self::entity_id), field("recipient_email", &Self::recipient_email),
               field("recipient_name", &Self::recipient_name, defaulted), field("subject", &Self::subject),
               field("template_type", &Self::template_type, defaulted), field("status", &Self::status),
               field("error_message", &Self::error_message, defaulted), field("sent_at", &Self::sent_at, defaulted));

}  // namespace qv::models
