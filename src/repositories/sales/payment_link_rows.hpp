// The card-payment links of invoices (invoice_payment_links): the active link
// that documents print ("Pay online:"), the list of an invoice's links, and
// the two writes. Each Database overload holds the connection lock for its
// statement; the Connection overloads run on the caller's hold (inside its
// transaction).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/sales/sales_receipt.hpp"  // InvoicePaymentLink

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db

namespace qv::repo {

// On its own hold of the lock, the reader of repositories/sales/giving_rows.hpp:
// the invoice's newest link (by created_at) whose status is 'active' and whose
// expires_at is NULL or later than datetime('now') (compared as text, UTC);
// none when no link qualifies. A failing statement is a database error.
Result<std::optional<models::InvoicePaymentLink>> load_active_payment_link(db::Database& db,
                                                                           std::int64_t invoice_id);

// Every link of the invoice, whatever its status, newest first (created_at,
// then id).
Result<std::vector<models::InvoicePaymentLink>> list_invoice_payment_links(db::Database& db, std::int64_t invoice_id);

// Stores a link (the record's id and created_at are not used; absent and
// empty Stripe ids and expiry are stored as NULL, so an empty expiry never
// hides the link); gives its id. Refused first: an address empty or with
// control characters, an amount not above zero, a status not one of
// "active", "completed", "expired" and "cancelled". An unknown invoice:
// NotFound "Invoice {id} not found".
Result<std::int64_t> insert_payment_link(db::Database& db, const models::InvoicePaymentLink& link);

// "UPDATE invoice_payment_links SET status = ?1 WHERE id = ?2" for one of the
// statuses insert_payment_link takes; an unknown id is NotFound "Payment link
// {id} not found".
Status update_payment_link_status_row(db::Connection& conn, std::int64_t link_id, std::string_view status);
Status update_payment_link_status_row(db::Database& db, std::int64_t link_id, std::string_view status);

// The stored status of link `link_id`; none when no such row.
Result<std::optional<std::string>> load_payment_link_status(db::Connection& conn, std::int64_t link_id);

}  // namespace qv::repo
