/*
 * Field tables for an e-mail request, a test request and the outcome of a send.
 */
#include "models/email/email_send.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(SendEmailRequest, field("entity_type", &Self::entity_type), field("entity_id", &Self::entity_id),
               field("recipient_email", &Self::recipient_email),
               field("recipient_name", &Self::recipient_name, defaulted), field("subject", &Self::subject, defaulted),
               field("body_html", &Self::body_html, defaulted), field("body_text", &Self::body_text, defaulted),
               field("attach_pdf", &Self::attach_pdf));

QV_JSON_RECORD(TestEmailRequest, field("recipient_email", &Self::recipient_email));

// The two flags on missing_letters act in opposite directions: `defaulted` covers reading,
// `omitted_when_absent` writing. log_id has only the first, so its key is still written without a
// value.
QV_JSON_RECORD(EmailSendResult, field("success", &Self::success), field("message", &Self::message),
               field("log_id", &Self::log_id, defaulted),
               field("missing_letters", &Self::missing_letters, defaulted | omitted_when_absent));

}  // namespace qv::models
