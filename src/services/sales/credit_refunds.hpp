// Money out of a customer credit: a refund paid back to the customer, one
// credit applied to one invoice, and the credits applied to an invoice.
// Refunds and applications run their checks and their writes in one
// db::with_transaction (joining a caller's), so two at once cannot both take
// the same remaining balance. Neither writes an audit row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct CustomerCreditRefund;
struct InvoiceCreditRow;
}  // namespace qv::models

namespace qv::sales {

// What the refund service settled before the booking.
struct CreditRefundBooking {
    std::int64_t credit_id = 0;
    std::int64_t customer_id = 0;
    double credit_amount = 0;
    double applied_amount = 0;
    double refunded_amount = 0;  // before this refund
    double amount = 0;           // this refund
    std::string refund_date;
    std::optional<std::string> method;
    std::optional<std::string> reference;  // as sent, untrimmed
    std::optional<std::int64_t> bank_account_id;
    std::string memo;
    std::int64_t debit_account_id = 0;   // receivables
    std::int64_t credit_account_id = 0;  // the bank's ledger account, or 1010
};

// Books a refund inside the caller's transaction: the entry (source
// "customer_credit_refund", Dr 1100 / Cr bank, post_new_journal_entry), its
// customer, and the credit's refund columns with status 'refunded' when at
// most 0.005 is left, else 'open'.
Status refund_customer_credit_tx(db::Database& db, const CreditRefundBooking& booking);

// "Refund of customer credit {n}[ in cash| to card| by check| by transfer][ ({reference})]".
std::string credit_refund_memo(const std::string& credit_number, const std::optional<std::string>& method,
                               const std::optional<std::string>& reference);

// Refuses, in order: an amount not above 0 "Refund amount must be positive";
// the date ("Refund date"); an unknown credit (NotFound "Customer credit {id}
// not found"); a void one "That credit has been voided."; more than is left
// "Only {left} of this credit is still available — {applied} has been applied
// to invoices and {refunded} already refunded."; then books it.
Status refund_customer_credit_balance(db::Database& db, const models::CustomerCreditRefund& refund);

// Applies `amount` (rounded to cents) of one credit to one invoice with the
// checks of the list form: the credit (NotFound "Customer credit {id} not
// found") and the invoice must be one customer's, the credit no write-off,
// the invoice neither draft nor void; then the single application's own
// refusals, unprefixed.
Status apply_customer_credit(db::Database& db, std::int64_t credit_id, std::int64_t invoice_id, double amount);

// The credits applied to one invoice, write-offs included, by applied date
// then application id; empty for an unknown invoice.
Result<std::vector<models::InvoiceCreditRow>> invoice_credit_applications(db::Database& db, std::int64_t invoice_id);

}  // namespace qv::sales
