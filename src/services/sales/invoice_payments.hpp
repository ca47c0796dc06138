// Payments of one invoice: the input check, recording a payment with its
// posting, loading and listing payments, and removing one. The bodies of the
// received-payment services (booking, erasing, undoing a returned check,
// the Web Connector import) are in received_payment_bodies.hpp.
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
struct CustomerPaymentRow;
struct Invoice;
struct Payment;
}  // namespace qv::models

namespace qv::sales {

// None or the first refusal's text: payment_date a real "YYYY-MM-DD" day
// ("Validation error: Payment date ..."), then amount above 0 ("Validation
// error: Payment amount must be greater than zero").
std::optional<std::string> validate_payment(const models::Payment& payment);

// Books a new payment on the loaded invoice (inside the caller's
// transaction): a draft invoice is sent and posted first; the payments row
// (no bank account when it goes to undeposited funds); the balance refresh;
// the entry "Payment for Invoice {n}" (Dr undeposited funds, the bank's
// ledger account or 1010; Cr 1100 at the invoice's rate; the exchange
// difference to 4900 when the rate on the payment date differs). Gives the
// payment's id.
Result<std::int64_t> post_invoice_payment(db::Database& db, models::Invoice& invoice, const models::Payment& payment);

// Records a payment against its invoice in one transaction (joining the
// caller's); the invoice is loaded and checked inside it, so two payments at
// once cannot overpay: amount not above 0 "Payment amount must be positive";
// a void invoice "Cannot record a payment against a void invoice"; more than
// 0.01 above the balance "Payment amount {a} exceeds balance due {b}" (two
// decimals). Gives the payment with its new id.
Result<models::Payment> record_invoice_payment(db::Database& db, models::Payment payment);

// One payment row with its returned flag; NotFound "Payment {id} not found".
Result<models::Payment> load_payment(db::Database& db, std::int64_t payment_id);

// "DELETE FROM payments WHERE id = ?1".
Status delete_payment_row(db::Database& db, std::int64_t payment_id);

// Every payment on the customer's invoices, newest first.
Result<std::vector<models::CustomerPaymentRow>> list_customer_payment_rows(db::Database& db, std::int64_t customer_id);

// The storage half of a payment's removal, inside the caller's transaction:
// its entries removed, its row deleted, its invoice refreshed.
Status remove_invoice_payment(db::Database& db, const models::Payment& payment);

// Removes one payment with its posting, in one transaction, after refusing
// (in this order) the payment of a returned check, a returned payment, one
// that is part of a received payment, a deposited one, one whose invoice was
// voided ("The invoice this paid was voided and the payment refunded, so it
// can't be removed.") and one dated in the closed period ("deleting a
// payment"); then writes its "DELETE" audit row on "payments".
Status delete_invoice_payment(db::Database& db, std::int64_t payment_id);

}  // namespace qv::sales
