/*
 * Sends the test mail and gives document and reminder mails their shared wrapper. Reminders pass
 * through dispatch_entity_email, which hands email_document to naming_attachment_letters; that
 * function runs it inside a missing-letters record and copies what was collected into the answer.
 * The test mail has no attachment, so it calls send_email directly and needs no record.
 */
#include "services/email/email_senders.hpp"

#include <string>

#include "repositories/settings/settings_rows.hpp"
#include "services/documents/missing_letters.hpp"
#include "services/email/document_email.hpp"
#include "services/email/smtp_sender.hpp"
#include "services/email/template_render.hpp"

namespace qv::email {

Result<models::EmailSendResult> naming_attachment_letters(
    const std::function<Result<models::EmailSendResult>()>& send) {
    Result<models::EmailSendResult> answer;
    std::string letters;
    {
        // The record lives only in this block. It must end before the letters are noted again
        // below, so that they reach the record around this call and not this one.
        const documents::MissingLetters missing;
        answer = send();
        letters = missing.text();
    }
    documents::note_missing_letters(letters);
    // Only an answer that holds a result can carry letters; an error passes through as it came.
    if (answer && !letters.empty()) answer->missing_letters = std::move(letters);
    return answer;
}

Result<models::EmailSendResult> dispatch_entity_email(db::Database& db, const models::SendEmailRequest& request,
                                                      const models::EmailSettings& settings) {
    const models::EmailSettings copy = settings;
    // The callback holds references to locals, which is sound because it runs before this function
    // returns.
    return naming_attachment_letters([&] { return email_document(db, request, copy); });
}

Result<models::EmailSendResult> reminder_email_sender(const ReminderSenderContext& context,
                                                      const models::SendEmailRequest& request) {
    // `context.db` starts as null and is dereferenced here, so the caller must set it first.
    return dispatch_entity_email(*context.db, request, context.settings);
}

Result<models::EmailSendResult> send_test_email(db::Database& db, std::string_view recipient,
                                                const models::EmailSettings& settings) {
    auto company = settings::load_company_settings(db);
    if (!company) return fail(company.error());
    const std::string& name = company->company_name;
    OutgoingEmail mail;
    mail.to_email = std::string(recipient);
    mail.subject = "Test Email from " + name;
    // The company name is escaped for the HTML body only; the subject and the plain text carry it
    // as it is.
    mail.html_body = "<h2>Test Email</h2><p>This is a test email from " + escape_html_text(name) +
                     ".</p><p>If you received this email, your SMTP settings are configured correctly.</p>";
    mail.text_body = "Test Email\n\nThis is a test email from " + name +
                     ".\n\nIf you received this email, your SMTP settings are configured correctly.";
    auto sent = send_email(settings, std::move(mail));
    // A failed send is a normal answer with success false, so the screen can show its text.
    if (!sent)
        return models::EmailSendResult{false, email_failure_text(sent.error(), "Failed to send test email: "),
                                       std::nullopt, std::nullopt};
    return models::EmailSendResult{true, "Test email sent successfully to " + std::string(recipient), std::nullopt,
                                   std::nullopt};
}

}  // namespace qv::email
