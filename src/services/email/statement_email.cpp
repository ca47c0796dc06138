/*
 * Words a mail for a statement, attaches the PDF and sends it. Both public functions pass a lambda
 * around one of two workers, which follow the same order: refuse when settings or address are
 * missing, load the company, word the message, build the PDF, send, then log. Refusals come back
 * as ordinary results marked unsuccessful, whereas a failure to load, build or log is an error. A
 * failed send is logged first and then returned as an unsuccessful result carrying the id of its
 * log row.
 */
#include "services/email/statement_email.hpp"
#include "repositories/ledger/currency_forms.hpp"

#include <cmath>

#include "models/email/email_template.hpp"
#include "models/sales/customer_statement.hpp"
#include "models/sales/giving.hpp"
#include "repositories/email/email_template_rows.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/documents/layout.hpp"
#include "services/documents/statement_documents.hpp"
#include "services/email/email_senders.hpp"
#include "services/email/smtp_sender.hpp"
#include "services/email/template_render.hpp"
#include "util/dates.hpp"
#include "util/money_text.hpp"

namespace qv::email {

namespace {

constexpr const char* kStatementNotConfigured = "Email is not configured. Please configure SMTP settings first.";

// A refusal made before any attempt is still a good Result, so callers must read its success flag
// as well. The third field, which elsewhere carries the log row's id, stays empty because no row
// was written.
models::EmailSendResult stmt_not_sent(std::string message) {
    return models::EmailSendResult{false, std::move(message), std::nullopt, std::nullopt};
}

// Logs the attempt, then words the result. A failed log write is the error.
Result<models::EmailSendResult> stmt_log_and_answer(db::Database& db, const Status& sent, std::string entity_type,
                                                    std::int64_t customer_id, const std::string& address,
                                                    const std::string& name, const std::string& subject,
                                                    std::optional<std::string> template_type) {
    models::EmailLogEntry entry;
    entry.entity_type = std::move(entity_type);
    entry.entity_id = customer_id;
    entry.recipient_email = address;
    entry.recipient_name = name;
    entry.subject = subject;
    entry.template_type = std::move(template_type);
    entry.status = sent ? "sent" : "failed";
    // The log keeps the error's own message; the caller gets the reworded one from
    // email_failure_text.
    if (!sent) entry.error_message = sent.error().message();
    auto id = repo::insert_email_log(db, entry);
    // The send is over by now, so this error says only that the row is missing, not whether the
    // mail went out.
    if (!id) return fail(id.error());
    if (!sent) return models::EmailSendResult{false, email::email_failure_text(sent.error()), *id, std::nullopt};
    return models::EmailSendResult{true, "Emailed to " + address, *id, std::nullopt};
}

// Escapes in one pass over the input, so an ampersand it writes is not escaped a second time.
// Quotes pass through unchanged: use the result as element text, not inside an attribute value.
std::string stmt_escape(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

Result<models::EmailSendResult> statement_mail(db::Database& db, const models::CustomerStatement& st,
                                               const models::EmailSettings& settings) {
    if (!settings.is_configured) return stmt_not_sent(kStatementNotConfigured);
    // An address made only of blanks counts as missing here, so it is refused without a log row.
    if (!st.email || st.email->find_first_not_of(" \t\r\n") == std::string::npos)
        return stmt_not_sent(st.customer_name + " has no email address on file.");
    auto company = settings::load_company_settings(db);
    if (!company) return fail(company.error());
    // In the statement's own currency, as its PDF writes it.
    const std::string money =
        util::format_money(documents::statement_money_form(db, *company, st), std::fabs(st.closing_balance));
    // The margin keeps a rounding residue from reading as a debt or a credit: 120.50 is due,
    // -30.00 is in credit and 0.004 is paid up. The words carry the sign, since the amount was
    // formatted from the absolute value.
    std::string sentence = st.closing_balance > 0.005    ? "The balance due is " + money + "."
                           : st.closing_balance < -0.005 ? "Your account is " + money + " in credit."
                                                         : "Your account is paid up \u2014 thank you.";
    if (st.currency_note) sentence += " " + *st.currency_note;
    OutgoingEmail mail;
    mail.to_email = *st.email;
    mail.to_name = st.customer_name;
    mail.subject = "Statement from " + company->company_name + " \u2014 " + util::format_display_date(st.end_date);
    // Names and the finished sentence, currency note included, are escaped as they enter the HTML;
    // the subject above is plain text and is not.
    mail.html_body = "<p>Hello " + stmt_escape(st.customer_name) + ",</p><p>Your statement from " +
                     stmt_escape(company->company_name) + " for " + util::format_display_date(st.start_date) + " to " +
                     util::format_display_date(st.end_date) +
                     " is attached as a PDF. " + stmt_escape(sentence) + "</p>";
    // Built before sending, so a PDF failure ends here with nothing sent and nothing logged.
    auto pdf = documents::build_statement_pdf(db, st);
    if (!pdf) return fail(pdf.error());
    mail.attachment = std::move(*pdf);
    mail.attachment_name = "statement-" + st.end_date + ".pdf";
    // Copied for the log because the next line moves the whole message away.
    const std::string subject = mail.subject;
    Status sent = send_email(settings, std::move(mail));
    return stmt_log_and_answer(db, sent, "customer_statement", st.customer_id, *st.email, st.customer_name, subject,
                               std::nullopt);
}

Result<models::EmailSendResult> giving_mail(db::Database& db, const models::GivingStatement& g, bool receipt,
                                            const models::EmailSettings& settings) {
    if (!settings.is_configured) return stmt_not_sent(kStatementNotConfigured);
    if (!g.email) return stmt_not_sent(g.customer_name + " has no email address on file.");
    auto company = settings::load_company_settings(db);
    if (!company) return fail(company.error());
    auto tpl = repo::load_email_template(db, "giving_statement");
    if (!tpl) return fail(tpl.error());
    // The names a template may use. The total is written in the company's currency.
    const TemplateValues values = {{"customer_name", g.customer_name},
                                   {"company_name", company->company_name},
                                   {"period_start", util::format_display_date(g.start_date)},
                                   {"period_end", util::format_display_date(g.end_date)},
                                   {"total", repo::money_text(db, company->currency_code, g.total)}};
    OutgoingEmail mail;
    mail.to_email = *g.email;
    mail.to_name = g.customer_name;
    // Subject and text body are rendered as plain text, the HTML body with the renderer's default
    // escaping. Without a text template, send_email puts in its fixed line.
    mail.subject = render_template(tpl->subject, values, TemplateEscaping::PlainText);
    mail.html_body = render_template(tpl->body_html, values);
    if (tpl->body_text) mail.text_body = render_template(*tpl->body_text, values, TemplateEscaping::PlainText);
    auto pdf = documents::build_giving_pdf(db, g, receipt);
    if (!pdf) return fail(pdf.error());
    mail.attachment = std::move(*pdf);
    // A receipt's file name carries only the start date, a statement's both ends of its period.
    mail.attachment_name = receipt ? "receipt-of-giving-" + dates::file_name_date(g.start_date) + ".pdf"
                                   : "statement-of-giving-" + dates::file_name_date(g.start_date) + "-to-" +
                                         dates::file_name_date(g.end_date) + ".pdf";
    const std::string subject = mail.subject;
    Status sent = send_email(settings, std::move(mail));
    return stmt_log_and_answer(db, sent, "giving_statement", g.customer_id, *g.email, g.customer_name, subject,
                               "giving_statement");
}

}  // namespace

// The lambda borrows the arguments by reference, so it may be used only while this call runs.
Result<models::EmailSendResult> email_statement_document(db::Database& db, const models::CustomerStatement& st,
                                                         const models::EmailSettings& settings) {
    return naming_attachment_letters([&] { return statement_mail(db, st, settings); });
}

Result<models::EmailSendResult> email_giving_document(db::Database& db, const models::GivingStatement& g, bool receipt,
                                                      const models::EmailSettings& settings) {
    return naming_attachment_letters([&] { return giving_mail(db, g, receipt, settings); });
}

}  // namespace qv::email
