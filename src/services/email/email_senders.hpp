// The entries the commands and the other areas' runs send mail through. Every
// EmailSettings handed in carries its password already opened.
#pragma once

#include <string_view>

#include "app_error.hpp"
#include "models/email/email_send.hpp"
#include "models/email/email_settings.hpp"

namespace qv::db {
class Database;
}

namespace qv::email {

// One document or payment reminder (email_document with a copy of the
// settings).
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
