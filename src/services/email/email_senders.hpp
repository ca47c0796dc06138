// The entries the commands and the other areas' runs send mail through. Every
// EmailSettings handed in carries its password already opened.
#pragma once

#include <functional>
#include <string_view>

#include "app_error.hpp"
#include "models/email/email_send.hpp"
#include "models/email/email_settings.hpp"

namespace qv::db {
class Database;
}

namespace qv::email {

// The one rule of every document e-mail: `send` (which builds the PDF it
// attaches, then sends) is called once inside a missing-letters record
// (services/documents/missing_letters.hpp), and its answer names the letters
// the attachment could not draw (`missing_letters`; null when none), sent or
// not: the mail still goes, as the paper would print. The letters are noted
// again in the record around this call, if one is open (a LAN request's). An
// error of `send` is answered unchanged.
Result<models::EmailSendResult> naming_attachment_letters(
    const std::function<Result<models::EmailSendResult>()>& send);

// One document or payment reminder (email_document with a copy of the
// settings), answered as naming_attachment_letters says.
Result<models::EmailSendResult> dispatch_entity_email(db::Database& db, const models::SendEmailRequest& request,
                                                      const models::EmailSettings& settings);

// What the reminder runs send with: the company and its settings.
struct ReminderSenderContext {
    db::Database* db = nullptr;
    models::EmailSettings settings;
};
Result<models::EmailSendResult> reminder_email_sender(const ReminderSenderContext& context,
                                                      const models::SendEmailRequest& request);

// The fixed test message of the settings screen to `recipient`; no log row.
// success true "Test email sent successfully to {recipient}", or success
// false "Failed to send test email: {error}". Errors: the company settings
// cannot be read.
Result<models::EmailSendResult> send_test_email(db::Database& db, std::string_view recipient,
                                                const models::EmailSettings& settings);

}  // namespace qv::email
