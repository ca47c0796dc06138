// The card-payment link of an invoice that documents print ("Pay online:").
#pragma once

#include <cstdint>
#include <optional>

#include "app_error.hpp"
#include "models/sales/sales_receipt.hpp"  // InvoicePaymentLink

namespace qv::db {
class Database;
}

namespace qv::repo {

// On its own hold of the lock, the reader of repositories/sales/giving_rows.hpp:
// the invoice's newest link (by created_at) whose status is 'active' and whose
// expires_at is NULL or later than datetime('now') (compared as text, UTC);
// none when no link qualifies. A failing statement is a database error.
Result<std::optional<models::InvoicePaymentLink>> load_active_payment_link(db::Database& db,
                                                                           std::int64_t invoice_id);

}  // namespace qv::repo
