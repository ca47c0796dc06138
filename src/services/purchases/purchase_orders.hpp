// The purchase order store: numbering, creating, listing, changing within
// what was received and billed, setting the status and removing orders. A
// purchase order posts nothing; only the bills made from it do.
//
// Transactions: create, update and delete each run in one
// db::with_transaction (joining a caller's), so the order and its lines change
// together or not at all. None of these writes an audit row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/purchases/purchase_order_requests.hpp"

namespace qv::db {
class Database;
}

namespace qv::purchases {

// The next "PO-" number, proposed only (repositories/purchases/purchase_order_lists.hpp).
Result<std::string> compute_next_po_number(db::Database& db);

// The order with its lines (repositories/purchases/purchase_order_rows.hpp);
// NotFound "Purchase order {id} not found".
Result<models::PurchaseOrder> load_purchase_order(db::Database& db, std::int64_t id);

// Stores the order as sent (number, texts, amounts and status unchanged; a
// used number, an unknown vendor or product fail on the database) and its
// lines in list order: line_order = position, nothing received or billed,
// attributes by line_attributes_json. `import_key`, when given, goes in with
// the row in external_ref (row_version 1, as a stamp after the insert leaves
// it; else 0). Gives the new id.
Result<std::int64_t> insert_purchase_order(db::Database& db, const models::PurchaseOrder& order,
                                           std::optional<std::string_view> import_key = std::nullopt);

Result<std::vector<models::PurchaseOrderSummary>> list_purchase_order_summaries(
    db::Database& db, const models::PurchaseOrderFilter& filter);
Result<std::vector<models::PurchaseOrderSummary>> list_open_purchase_order_summaries(db::Database& db);

// Rewrites the header (never po_number nor created_at) and brings the lines in
// line with the record: a stored line left out is removed unless something of
// it was received or billed ("\"{description}\" has already been received or
// billed, so it can't be removed from the order."); a line whose id is one of
// the order's keeps its received and billed quantities and may not go below
// the larger of them ("\"{description}\": {floor} already received or billed,
// so the quantity can't be less than that."); any other line is added.
// line_order becomes the position. No id: "Purchase order ID required". An id
// without a row changes nothing here.
Status update_purchase_order_tx(db::Database& db, const models::PurchaseOrder& order);

// Refuses an order with receipts ("Cannot delete purchase order with existing
// receipts. Mark as cancelled instead."); else deletes its lines and the row
// (a bill made from it keeps the row: the foreign key refuses). An unknown id
// deletes nothing: NotFound "Purchase order {id} not found".
Status delete_purchase_order_row(db::Database& db, std::int64_t id);

// Stores the status word; no transition is checked; an unknown id changes nothing.
Status set_purchase_order_status(db::Database& db, std::int64_t id, models::PurchaseOrderStatus status);

// A status typed by a caller: one of the five words, ASCII case ignored;
// any other text is refused ("\"{status}\" is not a purchase order status.
// Use draft, sent, partial, received or cancelled.") rather than read as draft.
Result<models::PurchaseOrderStatus> read_purchase_order_status_text(std::string_view text);

}  // namespace qv::purchases
