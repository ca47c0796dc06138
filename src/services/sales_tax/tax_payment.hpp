// The ledger posting of a tax payment (sales tax returns, payroll tax
// deposits): liability down, bank down.
#pragma once

#include <cstdint>
#include <string_view>

#include "app_error.hpp"

namespace qv::db {
class Database;
}

namespace qv::ledger {

// The input check of a tax payment, before anything is read: a payment date
// that is not a real "YYYY-MM-DD" day (Validation "Enter the date the payment
// was made."; it becomes the paid date and the posting date), then an amount
// that is not a finite number above 0 (Validation "The amount paid must be
// more than zero."). Gives the amount rounded to cents (halves away from
// zero): 10.125 -> 10.13.
Result<double> validate_tax_payment(std::string_view payment_date, double amount);

// Posts one "JE-" entry dated `payment_date`, described `description`, with
// `source_type` and `source_id`, through post_journal_entry (balance and
// closed-period checks included): line 1 debits `liability_account_id` by
// `amount`, line 2 credits the ledger account of bank account
// `bank_account_id`; both lines carry the description. Gives the new
// entry's id. A bank account that does not exist fails (NotFound "Bank
// account {id} not found") before anything is written. Joins the caller's
// transaction; run it inside the transaction that records the payment.
Result<std::int64_t> post_tax_payment_entry(db::Database& db, std::string_view source_type, std::int64_t source_id,
                                            std::string_view payment_date, double amount,
                                            std::int64_t liability_account_id, std::int64_t bank_account_id,
                                            std::string_view description);

}  // namespace qv::ledger
