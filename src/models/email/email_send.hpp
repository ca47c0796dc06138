// The request handed to a document e-mail sender and what the sender answers.
// States a user can fix (e-mail not set up, no address, an SMTP failure) come
// back as success false with a message, not as errors.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// One document to e-mail. An absent subject or body means the sender words it
// from the template of `entity_type` ("invoice", "estimate", "credit_memo",
// "payment_reminder"; a request read from a caller is checked against the
// first three by the sending command). Read from JSON, `entity_type`,
// `entity_id`, `recipient_email` and `attach_pdf` are required and the
// array form has all eight elements.
struct SendEmailRequest {
    std::string entity_type;
    std::int64_t entity_id = 0;
    std::string recipient_email;
    std::optional<std::string> recipient_name;
    std::optional<std::string> subject;
    std::optional<std::string> body_html;
    std::optional<std::string> body_text;
    bool attach_pdf = false;
};
QV_JSON_RECORD_DECLARE(SendEmailRequest);

// The address a test message of the e-mail settings goes to (checked by the
// command like a document's recipient).
struct TestEmailRequest {
    std::string recipient_email;
};
QV_JSON_RECORD_DECLARE(TestEmailRequest);

// The outcome of one send: `log_id` is the e-mail log row written, if any;
// `missing_letters` the letters the attached PDF could not draw (no installed
// font has them: UTF-8, each once, separated by spaces), null when it drew
// every letter or nothing was attached. JSON: {success, message, log_id,
// missing_letters?}: `missing_letters` is written only when there are some
// (the answer is otherwise as it always was), and may be absent when read.
struct EmailSendResult {
    bool success = false;
    std::string message;
    std::optional<std::int64_t> log_id;
    std::optional<std::string> missing_letters;
};
QV_JSON_RECORD_DECLARE(EmailSendResult);

}  // namespace qv::models
