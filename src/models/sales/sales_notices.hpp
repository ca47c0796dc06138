// Small records of the receivables commands: customer statement lines, the
// outcomes of late fees and reminders, the party of a grouped import preview,
// the choices of a state withholding certificate, and the arguments of the
// statement, payment terms and giving wording commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// One line of a customer statement (written only). Amounts in dollars.
struct StatementLine {
    std::string date;
    std::string kind;  // for example "Invoice"
    std::string number;
    std::optional<std::string> detail;
    double charge = 0;   // added to what the customer owes
    double credit = 0;   // taken off what the customer owes
    double balance = 0;  // running balance after the line
};
QV_JSON_RECORD_DECLARE(StatementLine);

// The late fee added to one invoice (written only).
struct LateFeeResult {
    std::int64_t invoice_id = 0;
    std::string invoice_number;
    std::string customer_name;
    double late_fee_amount = 0;
    double new_balance_due = 0;
};
QV_JSON_RECORD_DECLARE(LateFeeResult);

// One payment reminder sent, or not (written only).
struct ReminderResult {
    std::int64_t invoice_id = 0;
    std::string invoice_number;
    std::string customer_name;
    bool success = false;
    std::string message;  // what happened, in words
};
QV_JSON_RECORD_DECLARE(ReminderResult);

// The customer or vendor details of one document of a grouped import preview
// (written only; every key written, absent as null).
struct ImportParty {
    std::optional<std::string> party_number;
    std::optional<std::int32_t> payment_terms;
    std::optional<bool> tax_exempt;  // null when the file does not say
    std::optional<std::string> tax_rate;
    std::optional<std::string> contact_name;
    std::optional<std::string> email;
    std::optional<std::string> phone;
    std::optional<std::string> billing_address_line1;
    std::optional<std::string> billing_address_line2;
    std::optional<std::string> billing_city;
    std::optional<std::string> billing_state;
    std::optional<std::string> billing_postal_code;
    std::optional<std::string> shipping_address_line1;
    std::optional<std::string> shipping_address_line2;
    std::optional<std::string> shipping_city;
    std::optional<std::string> shipping_state;
    std::optional<std::string> shipping_postal_code;
    std::optional<std::string> shipping_company;
    std::optional<std::string> shipping_contact;
    std::optional<std::string> shipping_phone;
};
QV_JSON_RECORD_DECLARE(ImportParty);

// Remote email_customer_statement and email_giving_statement: the customer
// and the statement's period (dates not checked here). All required.
struct StatementArgs {
    std::int64_t customer_id = 0;
    std::string start_date;
    std::string end_date;
};
QV_JSON_RECORD_DECLARE(StatementArgs);

// Remote set_customer_payment_terms: days until an invoice falls due. Both
// required.
struct TermsArgs {
    std::int64_t customer_id = 0;
    std::int32_t terms = 0;
};
QV_JSON_RECORD_DECLARE(TermsArgs);

// The wording of giving statements and gift receipts. Every field defaults to
// its standard text on its own; null is refused.
struct GivingLabels {
    std::string statement_title = "STATEMENT OF GIVING";
    std::string receipt_title = "RECEIPT OF GIVING";
    std::string donor = "Donor";
    std::string intro =
        "Thank you for your support. This is a record of the contributions we received from you during the "
        "period shown.";
    std::string acknowledgment = "No goods or services were provided in exchange for these contributions.";
    std::string closing = "With gratitude,";
};
QV_JSON_RECORD_DECLARE(GivingLabels);

// Remote update_giving_labels.
struct GivingLabelsArgs {
    GivingLabels labels;  // required
};
QV_JSON_RECORD_DECLARE(GivingLabelsArgs);

}  // namespace qv::models
