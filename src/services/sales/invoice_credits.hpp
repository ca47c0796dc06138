// Moving customer credit onto invoices. No entry is posted: the credit
// lowered receivables when it was issued; the invoice's balance follows.
#pragma once

#include <cstdint>
#include <span>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct CreditUse;
}

namespace qv::sales {

// Applies `amount` of credit `credit_id` to the invoice, refusing (each a
// validation error) an amount not above 0 "Apply amount must be positive", a
// void credit "That credit has been voided.", more than the credit has left
// "Amount exceeds the credit's remaining balance" (a credit with nothing left,
// none of it refunded, applied to invoices: "Credit {number} is already fully
// applied on {invoice}" or "{a}, {b} and {c}", oldest application first) or
// the invoice owes "Amount exceeds the invoice's balance" (0.005 tolerance).
// The credit's applied amount and status, the application (dated the later
// of the two documents) and the invoice's refresh. Opens no transaction of its own.
Status apply_customer_credit_to_invoice(db::Database& db, std::int64_t credit_id, std::int64_t invoice_id,
                                        double amount);

// A list of uses for one customer, all or nothing in one transaction (joining
// the caller's); uses below 0.005 are skipped. A missing credit: NotFound
// "One of the credits no longer exists."; refusals: "Credit {c} and invoice
// {n} aren't the same customer's.", "{c} is a write-off, not a credit.",
// "Invoice {n} isn't open to take a credit.", and the single application's
// refusals as "{c} on invoice {n}: {message}".
Status apply_customer_credits_tx(db::Database& db, std::span<const models::CreditUse> uses, std::int64_t customer_id);

}  // namespace qv::sales
