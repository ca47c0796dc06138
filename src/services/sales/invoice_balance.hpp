// An invoice's paid amount, balance and status, recomputed from its stored
// payments and credit applications.
#pragma once

#include <cstdint>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct Invoice;
}

namespace qv::sales {

// amount_paid = the sum of its payments rows (voided and returning rows
// included), balance_due = total less payments less credits applied, both to
// cents. The status of a sent, viewed, partial, paid or overdue invoice
// becomes paid at a balance of 0.01 or less, partial when more than 0.01 was
// paid or credited, sent again when it was partial or paid, else stays. A
// draft keeps its status; a void invoice keeps its status and its figures at
// 0 (its payments were refunded by the void). Gives the invoice as stored.
Result<models::Invoice> refresh_invoice_balance(db::Database& db, std::int64_t invoice_id);

// Writes amount_paid, balance_due and status of the record (paid_at now when
// the status written is paid) where any of the three differs from the stored
// row; a row that already holds them is left as it is (its edit version,
// updated_at and paid_at unmoved, no trigger fired). No id: Validation
// "Invoice ID required".
Status save_invoice_payment_state(db::Database& db, const models::Invoice& invoice);

}  // namespace qv::sales
