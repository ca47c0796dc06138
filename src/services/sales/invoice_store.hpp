// The invoice store beyond creation: the list, the lines, the row removal,
// and the bodies that change an existing invoice inside the caller's
// transaction (update, void, deletion).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct Invoice;
struct InvoiceFilter;
struct InvoiceLineItem;
struct InvoiceListRow;
}  // namespace qv::models

namespace qv::sales {

// The filtered, sorted page under one hold of the lock, every status as of
// the local date; the overdue marks are then written in the background
// (services/sales/overdue_marks.hpp).
Result<std::vector<models::InvoiceListRow>> query_invoice_list(db::Database& db, const models::InvoiceFilter& filter);
// How many invoices that list's filter selects, its paging aside (statuses
// as of the local date); writes nothing.
Result<std::int64_t> count_invoice_list(db::Database& db, const models::InvoiceFilter& filter);

// "\n ORDER BY {column} {dir}, {tie} {dir}" for a key among `keys` (exact
// case; dir ASC only for "asc" in any case), else "\n ORDER BY {default}".
std::string order_by_clause(const std::optional<std::string>& sort_by, const std::optional<std::string>& sort_dir,
                            std::span<const std::pair<std::string_view, std::string_view>> keys,
                            std::string_view default_order, std::string_view tie_break);

// The invoice's lines by line_order.
Result<std::vector<models::InvoiceLineItem>> load_invoice_line_items(db::Database& db, std::int64_t invoice_id);

// Unbills the invoice's time and deletes its row (the lines go with it).
Status delete_invoice_row(db::Database& db, std::int64_t invoice_id);

// Stores an edited invoice (already checked and recomputed) over invoice
// `invoice_id`: stock of the old lines back, the row and lines rewritten,
// stock of the new lines out, posting synced, tax rewritten, balance
// refreshed (copied into the record). Inside the caller's transaction.
Status update_invoice_tx(db::Database& db, std::int64_t invoice_id, models::Invoice& invoice);

// Voids invoice `invoice_id` (`stored` read just before), inside the
// caller's transaction: time unbilled, stock back, sales-order quantities
// given back and the orders' status re-derived, the entry and late-fee
// entries reversed, the money received refunded, the collected-tax rows
// removed, ordinary credits applied to it given back and its write-offs
// reversed and removed, the number renamed "{n}-VOID" (or "-VOID2", ...),
// status void with nothing paid or owed, and its payments marked voided.
Status void_invoice_tx(db::Database& db, std::int64_t invoice_id, const models::Invoice& stored);

// The refusal of deleting an issued, paid or credited invoice (a bare sentence).
inline constexpr std::string_view kInvoiceDeleteRefusal =
    "This invoice has been issued or has payments and can't be deleted. Void it instead — that reverses its "
    "accounting entries.";

// Deletes an invoice that was never issued, inside the caller's transaction:
// an unknown id is NotFound "Invoice {id} not found"; a posted invoice, one
// with any payment row or any credit applied is refused (BusinessRule with
// kInvoiceDeleteRefusal); a void invoice Validation "Invoice {n} is void; it
// stays on record with its reversing entries."; a check that cannot run is
// its error. Then its stock back ("delete"), its time unbilled and the row
// deleted. Gives the invoice as it was.
Result<models::Invoice> delete_invoice_tx(db::Database& db, std::int64_t invoice_id);

// delete_invoice_tx in its own transaction (joining a caller's).
Result<models::Invoice> remove_invoice(db::Database& db, std::int64_t invoice_id);

}  // namespace qv::sales
