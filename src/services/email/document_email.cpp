/*
 * Sends an invoice, payment reminder, estimate or credit memo by e-mail and records the outcome.
 * email_document picks a loader by entity type; each loader returns a DocMail with template values
 * and, if requested, a PDF. Those values fill the stored template wherever the request brings no
 * text of its own, and the message goes to send_email. Loading and template errors return before
 * anything is sent or logged, while a send attempt is logged whether it succeeds or fails. Draft
 * invoices and estimates change status only after a successful send, and trouble in the invoice's
 * books is added to the reply's message, since the mail has already gone.
 */
#include "services/email/document_email.hpp"

#include <cstdio>
#include <optional>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "models/email/email_template.hpp"
#include "models/sales/customer.hpp"
#include "models/sales/customer_credit.hpp"
#include "models/sales/estimate.hpp"
#include "models/sales/invoice.hpp"
#include "repositories/email/email_template_rows.hpp"
#include "repositories/ledger/currency_forms.hpp"
#include "repositories/sales/customer_credit_loader.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "repositories/sales/payment_link_rows.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/documents/document_builders.hpp"
#include "services/documents/estimate_document.hpp"
#include "services/email/smtp_sender.hpp"
#include "services/sales/customers.hpp"
#include "services/sales/estimates.hpp"
#include "services/sales/invoice_sync.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"
#include "util/money_text.hpp"
#include "util/text.hpp"

namespace qv::email {

namespace {

// What one document contributes to its message.
struct DocMail {
    // Keyed by the names a template refers to. Some keys exist only under a condition
    // (payment_link, is_overdue, remaining), so their absence carries meaning too.
    TemplateValues values;
    std::optional<std::string> payment_link;  // invoices only: appended as a button when the body lacks it
    // Empty unless the request asked for an attachment; pdf_name is set together with it and is
    // read only when it is present.
    std::optional<std::vector<std::uint8_t>> pdf;
    std::string pdf_name;
};

// Prefers a non-empty company name, then "first last", then whichever of the two names exists.
// With none of them the result is an empty string, not an error.
std::string doc_estimate_customer_name(const models::Customer& c) {
    if (c.company_name && !c.company_name->empty()) return *c.company_name;
    std::string first = c.first_name.value_or(""), last = c.last_name.value_or("");
    if (!first.empty() && !last.empty()) return first + " " + last;
    return first.empty() ? last : first;
}

std::optional<std::string> doc_active_link(db::Database& db, const models::Invoice& inv) {
    // Half a cent is the threshold, so a rounding remainder such as 0.004 counts as paid and
    // offers no link. An invoice without an id has nothing to look up.
    if (!(inv.balance_due > 0.005) || !inv.id) return std::nullopt;
    auto link = repo::load_active_payment_link(db, *inv.id);
    // A failed lookup and a missing link are treated alike: the invoice still goes out, just
    // without a way to pay online.
    if (!link || !*link) return std::nullopt;
    return (*link)->link_url;
}

Result<DocMail> doc_invoice(db::Database& db, std::int64_t id, const std::string& company, bool reminder,
                            bool attach) {
    auto inv = repo::load_invoice(db, id);
    if (!inv) return fail(inv.error());
    DocMail m;
    // Amounts use the invoice's own currency, whereas estimates and credits below use the home
    // currency.
    m.values = invoice_email_variables(*inv, company, repo::currency_form(db, inv->currency_code));
    if (auto link = doc_active_link(db, *inv)) {
        m.values["payment_link"] = *link;
        // A reminder gets the link only as a template value. Leaving the field empty keeps
        // email_document from adding the button to it.
        if (!reminder) m.payment_link = *link;
    }
    // The comparison is strict: an invoice due today is not yet overdue. The key is left out, not
    // set to "false", when the condition does not hold.
    if (reminder && inv->due_date < dates::local_today()) m.values["is_overdue"] = "true";
    if (attach) {
        // The PDF is built before anything is sent, so a failure here stops the whole e-mail; it
        // does not go out without its attachment.
        auto pdf = documents::build_invoice_pdf(db, id);
        if (!pdf) return fail(pdf.error());
        m.pdf = std::move(*pdf);
        m.pdf_name = "invoice_" + inv->invoice_number + ".pdf";
    }
    return m;
}

Result<DocMail> doc_estimate(db::Database& db, std::int64_t id, const std::string& company, bool attach) {
    auto est = sales::load_estimate(db, id);
    if (!est) return fail(est.error());
    // The estimate supplies only a customer id here, so the name needs a second load, and a
    // customer that cannot be loaded stops the e-mail.
    auto customer = sales::load_customer(db, est->customer_id);
    if (!customer) return fail(customer.error());
    const auto home = repo::currency_form(db, settings::home_currency_code(db));
    DocMail m;
    m.values = {{"estimate_number", est->estimate_number},
                {"customer_name", doc_estimate_customer_name(*customer)},
                {"total_amount", email_amount_text(home, est->total)},
                {"expiry_date", util::format_display_date(est->expiry_date.value_or(""))},
                {"company_name", company},
                {"estimate_date", util::format_display_date(est->estimate_date)}};
    if (attach) {
        auto pdf = documents::build_estimate_pdf(db, id);
        if (!pdf) return fail(pdf.error());
        m.pdf = std::move(*pdf);
        m.pdf_name = "estimate_" + est->estimate_number + ".pdf";
    }
    return m;
}

Result<DocMail> doc_credit(db::Database& db, std::int64_t id, const std::string& company, bool attach) {
    auto credit = repo::load_customer_credit(db, id);
    if (!credit) return fail(credit.error());
    const auto home = repo::currency_form(db, settings::home_currency_code(db));
    DocMail m;
    m.values = {{"credit_number", credit->credit_number},
                {"customer_name", credit->customer_name.value_or("")},
                {"total_amount", email_amount_text(home, credit->amount)},
                {"credit_date", util::format_display_date(credit->credit_date)},
                {"company_name", company}};
    // What is still open on the credit: 100 less 30 applied and 20 refunded leaves 50. The floor
    // of zero covers a credit used beyond its amount, and the key is set only above half a cent,
    // so a used-up credit has no "remaining" value.
    double remaining = std::max(0.0, credit->amount - credit->applied_amount - credit->refunded_amount);
    if (remaining > 0.005) m.values["remaining"] = email_amount_text(home, remaining);
    if (attach) {
        auto pdf = documents::layout_credit_memo_pdf(db, id);
        if (!pdf) return fail(pdf.error());
        m.pdf = std::move(*pdf);
        m.pdf_name = "credit_memo_" + credit->credit_number + ".pdf";
    }
    return m;
}

// The pay-online block under an invoice's HTML body.
std::string doc_pay_block(const std::string& link) {
    // The link is escaped because it stands inside a quoted HTML attribute. email_document
    // therefore looks for the escaped form as well as the raw one.
    return "<div style=\"margin:24px 0;text-align:center;\">\n  <a href=\"" + escape_html_text(link) +
           "\" style=\"display:inline-block;background:#2563eb;color:#ffffff;text-decoration:none;padding:12px "
           "28px;border-radius:6px;font-weight:600;font-family:Arial,sans-serif;\">Pay this invoice online</a>\n"
           "  <p style=\"margin:8px 0 0;font-size:12px;color:#6b7280;font-family:Arial,sans-serif;\">Secure "
           "payment powered by Stripe</p>\n</div>";
}

// Issues a draft invoice after its e-mail went: sent (sent_at kept when
// set), its entry and its collected tax, in one transaction re-reading the
// status. The refusal's text when the books refuse it; none otherwise.
std::optional<std::string> doc_issue_draft_invoice(db::Database& db, std::int64_t id) {
    auto done = db::with_transaction(db, [&](db::Connection& c) -> Status {
        // The status test in the WHERE clause is what limits the posting to one time: the row is
        // changed only while it is still a draft.
        auto changed = c.execute(
            "UPDATE invoices SET status = 'sent', sent_at = COALESCE(sent_at, datetime('now')), "
            "updated_at = datetime('now') WHERE id = ?1 AND status = 'draft'",
            id);
        if (!changed) return fail(AppError::from_sqlite(changed.error()));
        // No row changed means the invoice was not a draft, as when it is mailed a second time.
        // Returning success here skips the journal entry and the sales tax.
        if (*changed == 0) return {};
        // An error from either step fails the transaction, which undoes the status change as well,
        // so an invoice does not end up sent without its entry.
        if (auto e = sales::sync_invoice_journal_entry(db, id); !e) return fail(e.error());
        return sales::record_invoice_sales_tax(db, id);
    });
    if (!done) return format_app_error(done.error());
    return std::nullopt;
}

// Touches drafts only, so mailing an estimate again leaves a later status alone. An estimate has
// no entry or tax to post here, so a single statement is enough.
void doc_mark_estimate_sent(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    (void)g->execute(
        "UPDATE estimates SET status = 'sent', sent_at = COALESCE(sent_at, datetime('now')), "
        "updated_at = datetime('now') WHERE id = ?1 AND status = 'draft'",
        id);
}

}  // namespace

std::string email_amount_text(const util::CurrencyForm& form, double amount) { return util::format_money(form, amount); }

// Covers only what the invoice itself holds; doc_invoice adds payment_link and is_overdue
// afterwards.
TemplateValues invoice_email_variables(const models::Invoice& inv, std::string_view company_name,
                                       const util::CurrencyForm& money) {
    return {{"invoice_number", inv.invoice_number},
            {"customer_name", inv.customer_name.value_or("")},
            {"total_amount", email_amount_text(money, inv.total)},
            {"due_date", util::format_display_date(inv.due_date)},
            {"balance_due", email_amount_text(money, inv.balance_due)},
            {"company_name", std::string(company_name)},
            {"invoice_date", util::format_display_date(inv.invoice_date)}};
}

Result<models::EmailSendResult> email_document(db::Database& db, const models::SendEmailRequest& req,
                                               const models::EmailSettings& settings) {
    // Missing settings come back as an ordinary result with a false success flag and no log id,
    // whereas an unknown entity type is an error.
    if (!settings.is_configured)
        return models::EmailSendResult{false, "Email is not configured. Please configure SMTP settings first.",
                                       std::nullopt, std::nullopt};
    const std::string& type = req.entity_type;
    const bool is_invoice = type == "invoice", is_reminder = type == "payment_reminder";
    // Rejecting other types here is what lets the selection below treat its last branch as a
    // credit memo.
    if (!is_invoice && !is_reminder && type != "estimate" && type != "credit_memo")
        return fail(AppError::validation("Unsupported entity type: " + type));

    auto company = settings::load_company_settings(db);
    if (!company) return fail(company.error());
    Result<DocMail> doc = (is_invoice || is_reminder)
                              ? doc_invoice(db, req.entity_id, company->company_name, is_reminder, req.attach_pdf)
                          : type == "estimate" ? doc_estimate(db, req.entity_id, company->company_name, req.attach_pdf)
                                               : doc_credit(db, req.entity_id, company->company_name, req.attach_pdf);
    if (!doc) return fail(doc.error());
    // Loaded even when the request supplies both subject and body, so a template that cannot be
    // loaded stops the send in that case too. Reminders look theirs up under their own type.
    auto tpl = repo::load_email_template(db, type);
    if (!tpl) return fail(tpl.error());

    OutgoingEmail mail;
    mail.to_email = req.recipient_email;
    mail.to_name = req.recipient_name;
    // A subject is not HTML, so values go in as plain text; otherwise an ampersand in a name could
    // show up as an entity.
    mail.subject = req.subject ? *req.subject
                               : render_template(tpl->subject, doc->values, TemplateEscaping::PlainText);
    mail.html_body = req.body_html ? *req.body_html : render_template(tpl->body_html, doc->values);
    // The template's text version is used only when the HTML body also came from the template.
    // With a custom HTML body and no custom text, the text part stays unset so that the two cannot
    // say different things.
    if (req.body_text) mail.text_body = *req.body_text;
    else if (!req.body_html && tpl->body_text)
        mail.text_body = render_template(*tpl->body_text, doc->values, TemplateEscaping::PlainText);
    if (doc->payment_link) {
        const std::string& url = *doc->payment_link;
        // Skips the button when the body already has the link. Both spellings are checked because
        // a link containing "&" may appear in HTML as "&amp;".
        if (mail.html_body.find(url) == std::string::npos &&
            mail.html_body.find(escape_html_text(url)) == std::string::npos)
            mail.html_body += doc_pay_block(url);
    }
    if (doc->pdf) {
        mail.attachment = std::move(doc->pdf);
        mail.attachment_name = doc->pdf_name;
    }
    // Copied before the move into send_email, because the log entry below still needs the subject.
    const std::string subject = mail.subject;
    const std::string recipient(util::trim_blanks(req.recipient_email));
    auto sent = send_email(settings, std::move(mail));

    models::EmailLogEntry entry;
    entry.entity_type = type;
    entry.entity_id = req.entity_id;
    entry.recipient_email = recipient;
    entry.recipient_name = req.recipient_name;
    entry.subject = subject;
    entry.template_type = type;
    entry.status = sent ? "sent" : "failed";
    // The log keeps the error's own message, while the reply to the caller uses the wording from
    // email_failure_text.
    if (!sent) entry.error_message = sent.error().message();
    auto log_id = repo::insert_email_log(db, entry);

    if (!sent) {
        if (!log_id) return fail(log_id.error());
        // A failed send is still a successful Result: the flag is false and the log id points to
        // the recorded failure. No document status changes on this path.
        return models::EmailSendResult{false, email::email_failure_text(sent.error()), *log_id, std::nullopt};
    }
    models::EmailSendResult result{true, "Email sent successfully to " + recipient, std::nullopt, std::nullopt};
    if (log_id) {
        // Past this point the mail is out, so a log failure only extends the message. Returning an
        // error instead could lead the caller to send the same mail again.
        result.log_id = *log_id;
    } else {
        const std::string why = format_app_error(log_id.error());
        std::fprintf(stderr, "email: a sent %s could not be recorded in the e-mail log: %s\n", type.c_str(),
                     why.c_str());
        result.message += " (it could not be recorded in the e-mail log: " + why + ")";
    }
    // Only invoices and estimates have a status to move on here; reminders and credit memos leave
    // their document as it was. A refused posting keeps the success flag true, because the e-mail
    // itself was delivered to the sender.
    if (is_invoice) {
        if (auto refused = doc_issue_draft_invoice(db, req.entity_id))
            result.message += " (the invoice stays a draft: " + *refused + ")";
    } else if (type == "estimate") {
        doc_mark_estimate_sent(db, req.entity_id);
    }
    return result;
}

}  // namespace qv::email
