// Received payments: one customer payment spread over several of the
// customer's open invoices (with credits the customer already holds used at
// the same time), the rest left on account as an open credit; their list, one
// receipt, their removal, and the invoices that can take a payment.
//
// Every change runs its checks and its writes in one db::with_transaction
// (joining a caller's), so two payments at once cannot both pass the balance
// checks of one invoice, and a refused step leaves nothing (no receipt number
// is used up).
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
struct NewReceivedPayment;
struct OpenInvoiceForPayment;
struct ReceivedPayment;
struct ReceivedPaymentLine;
}  // namespace qv::models

namespace qv::sales {

// Checks the payment (date "Payment date", amount above 0 after rounding,
// the customer, each application in order, the credit uses, the applied
// total), books it with receive_customer_payment_tx, reads it back and writes
// the "INSERT" audit row on "received_payments". A receipt that cannot be
// read back rolls back with the rest.
Result<models::ReceivedPayment> receive_customer_payment(db::Database& db, const models::NewReceivedPayment& payment);

// Receipts of one customer (none: all), newest payment date first, then
// highest id, at most `limit` (below 1 counts as 1), each with its lines.
Result<std::vector<models::ReceivedPayment>> get_received_payments(db::Database& db,
                                                                   std::optional<std::int64_t> customer_id,
                                                                   std::int64_t limit);

// One receipt with its lines; NotFound "Payment {id} not found".
Result<models::ReceivedPayment> get_received_payment(db::Database& db, std::int64_t id);

// Removes a receipt entered in error after refusing, in order, a returned,
// deposited, reconciled one, one whose credit was used, one an invoice of
// which was voided since, and one dated in the closed period ("removing a
// payment"); then the "DELETE" audit row.
Status delete_received_payment(db::Database& db, std::int64_t id);

// The customer's invoices that can take a payment: not paid, void or draft,
// owing more than 0.005; by due date, invoice date, id. An unknown customer
// has none.
Result<std::vector<models::OpenInvoiceForPayment>> get_open_invoices_for_payment(db::Database& db,
                                                                                 std::int64_t customer_id);

// The invoice payments a receipt made (reversal rows left out), by id.
Result<std::vector<models::ReceivedPaymentLine>> received_payment_lines(db::Database& db,
                                                                        std::int64_t received_payment_id);

// The receipt as compact JSON text; none when writing fails.
std::optional<std::string> received_payment_json_text(const models::ReceivedPayment& receipt);

}  // namespace qv::sales
