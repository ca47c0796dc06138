// E-mailing one sales document (invoice, estimate, credit memo, or a payment
// reminder for an invoice) to one recipient: its template filled with the
// document's figures, its PDF attached when asked, the attempt logged, and a
// draft invoice or estimate issued once the message has gone.
#pragma once

#include "app_error.hpp"
#include "models/email/email_send.hpp"
#include "models/email/email_settings.hpp"
#include "services/email/template_render.hpp"
#include "util/money_text.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct Invoice;
}

namespace qv::email {

// invoice_number, customer_name ("" when unknown), total_amount, due_date,
// balance_due, company_name, invoice_date. Amounts in the invoice's currency,
// `money` (its form from the currencies table): "€1,234.50".
TemplateValues invoice_email_variables(const models::Invoice& invoice, std::string_view company_name,
                                       const util::CurrencyForm& money);

// The amount in the screens' money form (util::format_money).
std::string email_amount_text(const util::CurrencyForm& form, double amount);

// Sends `request` with `settings` (password already opened). Not configured:
// success false "Email is not configured. Please configure SMTP settings
// first.", nothing logged. A failed send is success false "Failed to send
// email: {error}" with its log row. A sent message is success true "Email
// sent successfully to {recipient}" with its log row; a draft invoice is then
// issued and posted in one transaction (a refused posting leaves it a draft
// and says so in the message), a draft estimate marked sent. Errors: an
// entity type outside invoice, estimate, credit_memo, payment_reminder; a
// document, customer, template or settings row that cannot be read; a PDF
// that cannot be built (before anything is sent); a failed send whose log row
// cannot be written.
Result<models::EmailSendResult> email_document(db::Database& db, const models::SendEmailRequest& request,
                                               const models::EmailSettings& settings);

}  // namespace qv::email
