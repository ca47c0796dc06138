// Receiving goods against a purchase order: each delivery is a receipt with
// its items; it raises the lines' received quantities, brings tracked
// products into stock and moves the order to partial or received.
#pragma once

#include <cstdint>
#include <vector>

#include "app_error.hpp"
#include "models/purchases/purchase_order_requests.hpp"

namespace qv::db {
class Database;
}

namespace qv::purchases {

// Records one delivery in one db::with_transaction (joining a caller's, as
// billing with receipt does). Every item is checked before anything is
// written: its line must be a line of the order ("That line is not on this
// purchase order"; an unknown line id is the database error "Query returned
// no rows"), and the positive quantities asked of one line, summed, may not
// exceed its ordered less received quantity, compared exactly ("Cannot
// receive {sum} items. Only {remaining} remaining to receive."; when every
// line of the order has arrived in full, as for a delivery sent again,
// "Purchase order {po_number} has already been received in full (received
// {day}, or "{a}, {b} and {c}", its receipts' days). Nothing is left to
// receive."). Then the
// receipt row (also when no item is positive), one item row per positive
// item with the line's received quantity raised, the status (received when
// the lines' received sum reaches their ordered sum, else partial when
// anything was received, else unchanged; whatever the status was), and a
// "purchase" stock movement (reference "purchase_order", the order id) per
// product line. Gives the receipt id.
Result<std::int64_t> receive_purchase_order_items_tx(db::Database& db, const models::ReceiveItemsRequest& request);

// The order's receipts, latest receipt date first, each with its items and
// their lines' descriptions; empty for an order without receipts.
Result<std::vector<models::PurchaseOrderReceipt>> list_receipts_for_purchase_order(db::Database& db,
                                                                                   std::int64_t order_id);

}  // namespace qv::purchases
