/*
 * Gives the JSON form of the receivables notices and of the arguments that ask for them. The
 * outcome records come first; they are only written, so none of their fields has a default. The
 * argument records after them are read and require each field, and only the giving wording fills
 * gaps with standard texts.
 */
#include "models/sales/sales_notices.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(StatementLine, field("date", &Self::date), field("kind", &Self::kind), field("number", &Self::number),
               field("detail", &Self::detail), field("charge", &Self::charge, money),
               field("credit", &Self::credit, money),
               field("balance", &Self::balance, money));

QV_JSON_RECORD(LateFeeResult, field("invoice_id", &Self::invoice_id), field("invoice_number", &Self::invoice_number),
               field("customer_name", &Self::customer_name), field("late_fee_amount", &Self::late_fee_amount, money),
               field("new_balance_due", &Self::new_balance_due, money));

// A reminder that was not sent is reported as data, with success false and the reason in message,
// so a reader must check success on each entry.
QV_JSON_RECORD(ReminderResult, field("invoice_id", &Self::invoice_id), field("invoice_number", &Self::invoice_number),
               field("customer_name", &Self::customer_name), field("success", &Self::success),
               field("message", &Self::message));

// tax_rate is text here, so it has no money flag.
QV_JSON_RECORD(ImportParty, field("party_number", &Self::party_number), field("payment_terms", &Self::payment_terms),
               field("tax_exempt", &Self::tax_exempt), field("tax_rate", &Self::tax_rate),
               field("contact_name", &Self::contact_name), field("email", &Self::email), field("phone", &Self::phone),
               field("billing_address_line1", &Self::billing_address_line1),
               field("billing_address_line2", &Self::billing_address_line2),
               field("billing_city", &Self::billing_city), field("billing_state", &Self::billing_state),
               field("billing_postal_code", &Self::billing_postal_code),
               field("shipping_address_line1", &Self::shipping_address_line1),
               field("shipping_address_line2", &Self::shipping_address_line2),
               field("shipping_city", &Self::shipping_city), field("shipping_state", &Self::shipping_state),
               field("shipping_postal_code", &Self::shipping_postal_code),
               field("shipping_company", &Self::shipping_company),
               field("shipping_contact", &Self::shipping_contact), field("shipping_phone", &Self::shipping_phone));


QV_JSON_RECORD(StatementArgs, field("customer_id", &Self::customer_id), field("start_date", &Self::start_date),
               field("end_date", &Self::end_date));

// terms is required although its member starts at 0: a missing value is refused and cannot turn
// into 0 days.
QV_JSON_RECORD(TermsArgs, field("customer_id", &Self::customer_id), field("terms", &Self::terms));

// Each text falls back on its own: labels that give only donor keep that word and take the
// standard text for the other five. A left-out field therefore reads as the standard text, not as
// wording saved earlier, so a sender that edits one text must send the rest too.
QV_JSON_RECORD(GivingLabels, field("statement_title", &Self::statement_title, defaulted),
               field("receipt_title", &Self::receipt_title, defaulted), field("donor", &Self::donor, defaulted),
               field("intro", &Self::intro, defaulted), field("acknowledgment", &Self::acknowledgment, defaulted),
               field("closing", &Self::closing, defaulted));

// The labels object itself must be present, but it may be empty, which reads as all six standard
// texts.
QV_JSON_RECORD(GivingLabelsArgs, field("labels", &Self::labels));

}  // namespace qv::models
