// E-mailing a customer statement, and a donor's giving statement or gift
// receipt, as a PDF attachment; each attempt is logged for the customer.
#pragma once

#include "app_error.hpp"
#include "models/email/email_send.hpp"
#include "models/email/email_settings.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct CustomerStatement;
struct GivingStatement;
}  // namespace qv::models

namespace qv::email {

// Not configured or no address on file: success false, nothing logged. Else
// "Statement from {company} — {end}" with "statement-{end}.pdf", logged as
// "customer_statement" for the customer; "Emailed to {address}" or "Failed
// to send email: {error}". Errors: company settings, the PDF, the log row.
Result<models::EmailSendResult> email_statement_document(db::Database& db, const models::CustomerStatement& statement,
                                                         const models::EmailSettings& settings);

// The same for giving, worded by the "giving_statement" template and logged
// as "giving_statement" (gift receipts too); attached as
// "receipt-of-giving-{start}.pdf" for a receipt, else
// "statement-of-giving-{start}-to-{end}.pdf".
Result<models::EmailSendResult> email_giving_document(db::Database& db, const models::GivingStatement& giving,
                                                      bool receipt, const models::EmailSettings& settings);

}  // namespace qv::email
