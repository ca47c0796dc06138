// The bill_payments rows of single payments and their voids, and the readers
// of the cash-basis figure rows. Every function runs on the caller's
// connection (the caller holds the connection lock and may be inside a
// transaction); failures come back through the database-error mapper.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/purchases/bill.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// The payment with its `voided` flag (another row voids it); journal_entry_id
// and created_at are left absent. No row: NotFound "Bill payment {id} not
// found".
Result<models::BillPayment> load_bill_payment(db::Connection& conn, std::int64_t payment_id);

// Inserts a single payment (bill, date, amount, method, reference, bank
// account, notes, discount as given); gives the new id.
Result<std::int64_t> insert_bill_payment(db::Connection& conn, const models::BillPayment& payment);

// The voiding row of `payment`: same bill, method, reference and bank
// account, dated `void_date`, amount and discount negated, notes "Voided —
// payment of {payment_date}", journal_entry_id the reversal,
// vendor_payment_id as given, voids_payment_id the payment.
Status insert_void_bill_payment_row(db::Connection& conn, const models::BillPayment& payment,
                                    std::string_view void_date, std::int64_t reversal_entry_id,
                                    std::optional<std::int64_t> vendor_payment_id);

Status delete_bill_payment_row(db::Connection& conn, std::int64_t payment_id);

// (bill id, amount, bill total) of the cash-basis queries: positions 0..2 as
// integer, real, real. Refund rows carry (bill, bill total, refunded amount).
using BillPaidAmount = std::tuple<std::int64_t, double, double>;
DbResult<BillPaidAmount> read_bill_paid_amount_row(const db::Stmt& st);

// (bill id, amount_paid, total, sum of its payment amounts): positions 0..3.
using BillPaymentTotals = std::tuple<std::int64_t, double, double, double>;
DbResult<BillPaymentTotals> read_bill_payment_totals_row(const db::Stmt& st);

}  // namespace qv::repo
