// The storage bodies of received payments (one payment from a customer spread
// over several invoices, the rest left on account), their removal, the undo
// of a returned check, and the payment the Web Connector brings in. Each runs
// inside the transaction its caller opened, after the caller's checks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app_error.hpp"
#include "models/sales/sales_lines.hpp"

namespace qv::db {
class Database;
}

namespace qv::sales {

// One invoice a received payment pays.
struct ReceivedApplication {
    std::string invoice_number;
    std::int64_t invoice_id = 0;
    double amount = 0;
};

// What the received-payment service settled before the booking.
struct ReceivedPaymentBooking {
    std::int64_t customer_id = 0;
    std::string customer_name;      // display name, may be empty
    std::string payment_date;       // "%Y-%m-%d"
    double amount = 0;              // rounded to cents
    std::string payment_method;
    std::optional<std::string> reference_number;  // blank already made none
    std::optional<std::string> notes;
    bool to_undeposited_funds = false;
    std::optional<std::int64_t> bank_account_id;  // none with undeposited funds
    std::vector<ReceivedApplication> applications;  // in the user's order
    double unapplied = 0;                           // amount less applications, to cents
    std::vector<models::CreditUse> credit_uses;
    std::int64_t deposit_account_id = 0;
    std::int64_t receivable_account_id = 0;
};

// The next number of the latest payment's "PMT-" series
// (repositories/settings/series_numbers.hpp), counted past the numbers of
// both payments and customer credits: "PMT-2026-0010" after "PMT-2026-0009",
// "PMT-1000" for the first.
Result<std::string> next_payment_receipt_number(db::Database& db);

// "{receipt} from {customer}[ ({reference})][: {invoice numbers}[, {rest} on account]]".
std::string received_payment_description(const ReceivedPaymentBooking& booking, const std::string& receipt_number);

// Books the received payment: its number, one entry for the whole amount (Dr
// deposit account / Cr receivables, through post_new_journal_entry), the
// receipt row, one payments row per application ("Part of {receipt}"), the
// rest above 0.005 as an open credit numbered like the receipt ("Unapplied
// from payment {receipt}"), the invoices refreshed and the credit uses
// applied. Gives the receipt's id.
Result<std::int64_t> receive_customer_payment_tx(db::Database& db, const ReceivedPaymentBooking& booking);

// Removes the receipt with its payments rows, leftover credit and entries,
// and refreshes the invoices those rows paid ((payment id, invoice id)).
Status delete_received_payment_tx(db::Database& db, std::int64_t received_payment_id,
                                  std::optional<std::int64_t> credit_id,
                                  std::span<const std::pair<std::int64_t, std::int64_t>> payment_rows);

// Undoes a returned check: the return's rows deleted; for a received payment
// ("received_payment") its bounce cleared and its leftover credit reopened at
// the amount its remaining rows do not pay; the return's entries removed; the
// invoices refreshed.
Status undo_returned_check_tx(db::Database& db, std::span<const std::pair<std::int64_t, std::int64_t>> return_rows,
                              std::string_view returned_kind, std::int64_t document_id);

// A payment the Web Connector brings in.
struct ImportedPayment {
    std::vector<models::PaymentApplication> applications;
    std::string payment_date;
    std::optional<std::string> payment_method;
    std::optional<std::string> reference_number;
    std::optional<std::string> memo;  // the request's Memo element
    std::optional<std::int64_t> bank_account_id;
    std::optional<std::string> external_ref;
};

// Records one invoice payment per application above 0.005 (undeposited funds
// when no bank account is given), the outside id on the first; none applied:
// Validation "The payment applies nothing.". Gives the first payment's id.
Result<std::int64_t> import_received_payment_tx(db::Database& db, const ImportedPayment& payment);

}  // namespace qv::sales
