// The purchase order list with what arrived of each order, the stored lines'
// progress read before an order is changed, the receipts of an order with
// their items, and the next proposed order number. Every function runs on the
// caller's connection (the caller holds the connection lock and may be inside
// a transaction); failures come back through the database-error mapper.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/purchases/purchase_order_requests.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::rows {
class ColumnLookup;
}

namespace qv::repo {

// One order list row by position: 0 id, 1 po_number, 2 vendor_id,
// 3 company_name (NULL fails), 4 order_date, 5 expected_date, 6 status
// (parse_purchase_order_status), 7 total, 8 items_received, 9 items_ordered.
DbResult<models::PurchaseOrderSummary> read_purchase_order_list_row(const db::Stmt& st);

// A stored line as the order update checks it.
struct PurchaseOrderLineProgress {
    std::int64_t id = 0;
    std::string description;
    double received_quantity = 0.0;
    double billed_quantity = 0.0;
};
// By position: 0 id, 1 description (NULL fails), 2 received, 3 billed.
DbResult<PurchaseOrderLineProgress> read_purchase_order_line_progress_row(const db::Stmt& st);

// A purchase_order_receipts row by column name (id, purchase_order_id,
// receipt_date, received_by, notes, bill_id, created_at), items empty.
DbResult<models::PurchaseOrderReceipt> read_purchase_order_receipt_row(const db::Stmt& st, rows::ColumnLookup& cols);
// A receipt item by position (0 id, 1 receipt_id, 2 line_item_id,
// 3 quantity_received) and the order line's description as the last column.
DbResult<models::PurchaseOrderReceiptItem> read_purchase_order_receipt_item_row(const db::Stmt& st);

// The orders of the filter (each present field one condition, numbered in the
// order vendor_id, status, date_from, date_to), newest order date first, then
// the highest id. An order whose vendor row is missing is not listed.
Result<std::vector<models::PurchaseOrderSummary>> list_purchase_order_summaries(
    db::Connection& conn, const models::PurchaseOrderFilter& filter);
// The unfiltered list kept to the orders whose status reads sent or partial.
Result<std::vector<models::PurchaseOrderSummary>> list_open_purchase_order_summaries(db::Connection& conn);

// The stored lines of an order, in id order.
Result<std::vector<PurchaseOrderLineProgress>> load_purchase_order_line_progress(db::Connection& conn,
                                                                                  std::int64_t order_id);

// The order's receipts, latest receipt date first (then highest id), each with
// its items in the order they were recorded. None for an unknown order.
Result<std::vector<models::PurchaseOrderReceipt>> list_receipts_for_purchase_order(db::Connection& conn,
                                                                                   std::int64_t order_id);

// The next number of the latest order's "PO-" series
// (repositories/settings/series_numbers.hpp): "PO-2026-0010" after
// "PO-2026-0009", "PO-0001" for the first. Nothing is reserved.
Result<std::string> compute_next_po_number(db::Connection& conn);

}  // namespace qv::repo
