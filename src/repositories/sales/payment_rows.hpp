// Customer payment rows: the payments of one invoice, received payments (the
// list and one record with the invoices it paid), a customer's payment list,
// and the reversing payments looked up when a returned check is undone. The
// caller holds the connection lock; failures come back through the
// database-error mapper.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/sales/payment_args.hpp"
#include "models/sales/received_payment.hpp"
#include "repositories/rows/column.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// The payment columns read by name, resolved once per statement.
class InvoicePaymentColumns : public rows::ColumnLookup {
public:
    InvoicePaymentColumns();
};

// One payment by column name, strictly (a missing column fails the row).
// to_undeposited_funds is true only for exactly 1; `returned` for any
// non-zero value.
DbResult<models::Payment> read_invoice_payment_row(const db::Stmt& st, InvoicePaymentColumns& cols);

// The payments of one invoice with their deposits' numbers and the returned
// flag, newest payment date first, then highest id.
Result<std::vector<models::Payment>> fetch_invoice_payments(db::Connection& conn, std::int64_t invoice_id);

// One received payment by position (0 id .. 18 bounced_at; see the SELECT in
// the .cpp). customer_name is never NULL in the query; credit_remaining is
// rounded to cents. `lines` is left empty.
DbResult<models::ReceivedPayment> read_received_payment_row(const db::Stmt& st);

// Received payments of one customer (none: every customer), newest payment
// date first, then highest id, at most `limit` rows; lines empty.
Result<std::vector<models::ReceivedPayment>> list_received_payments(db::Connection& conn,
                                                                    std::optional<std::int64_t> customer_id,
                                                                    std::int64_t limit);

// One received payment with its lines (the payments it made that do not
// themselves return a payment, by id, each with its invoice's number). No
// row: NotFound "Payment {id} not found"; an unreadable row or a database
// failure stays a database error.
Result<models::ReceivedPayment> load_received_payment(db::Connection& conn, std::int64_t id);

// The payments a received payment made, as above.
Result<std::vector<models::ReceivedPaymentLine>> fetch_received_payment_lines(db::Connection& conn,
                                                                             std::int64_t received_payment_id);

// Every payment on the customer's invoices, newest payment date first, then
// highest id.
Result<std::vector<models::CustomerPaymentRow>> list_customer_payment_rows(db::Connection& conn,
                                                                          std::int64_t customer_id);

// (payment id, invoice id) from positions 0 and 1.
DbResult<std::pair<std::int64_t, std::int64_t>> read_payment_invoice_pair(const db::Stmt& st);

// The reversing payments of a returned check: for a received payment
// (`of_received_payment`), its payments that return another; otherwise the
// payments that return payment `source_id`.
Result<std::vector<std::pair<std::int64_t, std::int64_t>>> fetch_reversing_payments(db::Connection& conn,
                                                                                     bool of_received_payment,
                                                                                     std::int64_t source_id);

}  // namespace qv::repo
