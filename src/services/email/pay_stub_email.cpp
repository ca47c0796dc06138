/*
 * Mails one employee's pay statement and logs the outcome. The work is a chain of early exits:
 * settings, employee and address, pay run, company, then the PDF, and only when all are at hand is
 * the message built and handed to send_email. From there on success and failure both write a log
 * row, whose id goes into the answer. The whole chain runs inside naming_attachment_letters, which
 * adds the letters the PDF could not draw.
 */
#include "services/email/pay_stub_email.hpp"

#include "models/email/email_template.hpp"
#include "models/settings/company_settings.hpp"
#include "repositories/email/email_template_rows.hpp"
#include "repositories/payroll/employee_rows.hpp"
#include "repositories/payroll/pay_run_rows.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/documents/pay_stub_pdf.hpp"
#include "services/email/email_senders.hpp"
#include "services/email/smtp_sender.hpp"
#include "util/money_text.hpp"

namespace qv::email {

namespace {

// Escapes in one pass over the input, so the "&" of an entity just written is not escaped again.
std::string html_escape(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

// An answer for the user with no log row id, used for the exits before a send is tried.
models::EmailSendResult not_sent(std::string message) {
    return {false, std::move(message), std::nullopt, std::nullopt};
}

Result<models::EmailSendResult> pay_stub_mail(db::Database& db, std::int64_t pay_run_id, std::int64_t employee_id,
                                              const models::EmailSettings& settings) {
    if (!settings.is_configured) return not_sent("Email is not configured. Please configure SMTP settings first.");
    // A password decrypt_field could not open would otherwise go to the
    // server as it is stored.
    if (settings.smtp_password && settings.smtp_password->starts_with("ENC:"))
        return not_sent("Email can't be sent while the app is locked. Unlock Quorvane with your master password, then "
                        "try again.");
    auto employee = repo::load_employee(db, employee_id);
    if (!employee) return fail(employee.error());
    // A null and an empty address count alike as none on file.
    if (!employee->email || employee->email->empty()) return not_sent("This employee has no email address on file.");
    auto run = repo::load_pay_run(db, pay_run_id);
    if (!run) return fail(run.error());
    auto company = settings::load_company_settings(db);
    if (!company) return fail(company.error());
    // Built before anything is sent, so a PDF failure is an error without mail or log row.
    auto pdf = documents::build_pay_stub_pdf(db, pay_run_id, employee_id);
    if (!pdf) return fail(pdf.error());

    const std::string name = employee->first_name + " " + employee->last_name;
    OutgoingEmail mail;
    mail.to_email = *employee->email;
    mail.to_name = name;
    const auto day = [](const std::string& d) { return util::format_display_date(d); };
    // The subject is a plain header text and is not HTML-escaped; send_email encodes it, which the
    // dash requires.
    mail.subject = "Pay statement from " + company->company_name + " \u2014 " + day(run->pay_date);
    // No text body is set, so send_email fills the plain-text part with its fallback text.
    mail.html_body = "<p>Hi " + html_escape(employee->first_name) + ",</p><p>Your pay statement for " +
                     html_escape(day(run->pay_period_start)) + " to " + html_escape(day(run->pay_period_end)) +
                     " (pay date " + html_escape(day(run->pay_date)) + ") from " + html_escape(company->company_name) +
                     " is attached as a PDF.</p>";
    mail.attachment = std::move(*pdf);
    // Run number "7" and employee 12 give "pay_stub_7_12.pdf".
    mail.attachment_name = "pay_stub_" + run->pay_run_number + "_" + std::to_string(employee_id) + ".pdf";
    // Copied now because `mail` is moved into send_email and the log row still needs the subject.
    const std::string subject = mail.subject;
    const Status sent = send_email(settings, std::move(mail));

    models::EmailLogEntry entry;
    entry.entity_type = "pay_stub";
    // The row points to the pay run, so the rows of its employees share this id and differ by
    // recipient.
    entry.entity_id = pay_run_id;
    entry.recipient_email = *employee->email;
    entry.recipient_name = name;
    entry.subject = subject;
    entry.template_type = "pay_stub";
    // Refusals that send_email makes before connecting, such as an invalid address, are logged as
    // failed too.
    entry.status = sent ? "sent" : "failed";
    if (!sent) entry.error_message = format_app_error(sent.error());
    auto id = repo::insert_email_log(db, entry);
    // This error can follow a mail that has already gone, so it does not tell the caller that
    // nothing was sent.
    if (!id) return fail(id.error());
    if (!sent) return models::EmailSendResult{false, email::email_failure_text(sent.error()), *id, std::nullopt};
    return models::EmailSendResult{true, "Pay stub emailed to " + *employee->email, *id, std::nullopt};
}

}  // namespace

Result<models::EmailSendResult> send_pay_stub_email(db::Database& db, std::int64_t pay_run_id,
                                                    std::int64_t employee_id, const models::EmailSettings& settings) {
    // The PDF has to be built inside this callback, or its missing letters would not be recorded.
    return naming_attachment_letters([&] { return pay_stub_mail(db, pay_run_id, employee_id, settings); });
}

}  // namespace qv::email
