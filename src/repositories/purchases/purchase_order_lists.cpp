/*
 * Runs the purchase order list, line progress and receipt queries and turns their rows into
 * models. The order list is built from a fixed head, optional filter conditions and a fixed tail,
 * and the open list is a selection from that same result. Receipts are loaded in two steps, first
 * the receipt rows and then the items of each one. The row functions read most columns by
 * position, so a SELECT and its reader have to change together; only the receipt row goes by
 * column name.
 */
#include "repositories/purchases/purchase_order_lists.hpp"

#include <utility>

#include "db/connection.hpp"
#include "repositories/settings/series_numbers.hpp"
#include "repositories/rows/built_query.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/column.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// The LEFT JOIN keeps an order without lines, whose sums then read 0 through COALESCE. WHERE 1=1
// lets every filter be appended as a plain AND, whichever comes first. Two lines of 10 and 5
// ordered, with 10 and 0 received, give items_received 10 and items_ordered 15.
constexpr std::string_view kPoListHeadSql =
    "SELECT po.id, po.po_number, po.vendor_id, v.company_name, po.order_date, po.expected_date, po.status, "
    "po.total, COALESCE(SUM(poli.received_quantity), 0) as items_received, "
    "COALESCE(SUM(poli.quantity), 0) as items_ordered FROM purchase_orders po "
    "JOIN vendors v ON v.id = po.vendor_id "
    "LEFT JOIN purchase_order_line_items poli ON poli.purchase_order_id = po.id WHERE 1=1";
// Goes on after the filters, since SQL wants WHERE before GROUP BY. The grouping folds the joined
// line rows back into one row per order.
constexpr std::string_view kPoListTailSql = " GROUP BY po.id ORDER BY po.order_date DESC, po.id DESC";

// The enumerators index kPoReceiptColNames, so both must keep the same entries in the same order.
enum PoReceiptCol : std::size_t {
    kPoReceiptColId, kPoReceiptColOrder, kPoReceiptColDate, kPoReceiptColBy, kPoReceiptColNotes, kPoReceiptColBill,
    kPoReceiptColCreated,
};
constexpr std::string_view kPoReceiptColNames[] = {
    "id", "purchase_order_id", "receipt_date", "received_by", "notes", "bill_id", "created_at",
};

}  // namespace

DbResult<models::PurchaseOrderSummary> read_purchase_order_list_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::PurchaseOrderSummary s;
    const std::string status = r.text(6);
    s.id = r.integer(0);
    s.po_number = r.text(1);
    s.vendor_id = r.integer(2);
    s.vendor_name = r.text(3);
    s.order_date = r.text(4);
    s.expected_date = r.opt_text(5);
    s.status = models::parse_purchase_order_status(status);
    s.total = r.real(7);
    s.items_received = r.real(8);
    s.items_ordered = r.real(9);
    return r.finish(std::move(s));
}

DbResult<PurchaseOrderLineProgress> read_purchase_order_line_progress_row(const db::Stmt& st) {
    rows::RowReader r(st);
    PurchaseOrderLineProgress p;
    p.id = r.integer(0);
    p.description = r.text(1);
    p.received_quantity = r.real(2);
    p.billed_quantity = r.real(3);
    return r.finish(std::move(p));
}

// The names have to be resolved against the statement before the first cols[...] is used as a
// column index.
DbResult<models::PurchaseOrderReceipt> read_purchase_order_receipt_row(const db::Stmt& st, rows::ColumnLookup& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    models::PurchaseOrderReceipt rec;
    rec.id = r.integer(cols[kPoReceiptColId]);
    rec.purchase_order_id = r.integer(cols[kPoReceiptColOrder]);
    rec.receipt_date = r.text(cols[kPoReceiptColDate]);
    rec.received_by = r.opt_text(cols[kPoReceiptColBy]);
    rec.notes = r.opt_text(cols[kPoReceiptColNotes]);
    rec.bill_id = r.opt_integer(cols[kPoReceiptColBill]);
    rec.created_at = r.opt_text(cols[kPoReceiptColCreated]);
    return r.finish(std::move(rec));
}

DbResult<models::PurchaseOrderReceiptItem> read_purchase_order_receipt_item_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::PurchaseOrderReceiptItem item;
    item.id = r.integer(0);
    item.receipt_id = r.integer(1);
    item.line_item_id = r.integer(2);
    item.quantity_received = r.real(3);
    // The description is taken from the last column, index 4 in the five-column query below, so a
    // column added to that SELECT must go before it.
    item.description = r.opt_text(st.column_count() - 1);
    return r.finish(std::move(item));
}

Result<std::vector<models::PurchaseOrderSummary>> list_purchase_order_summaries(
    db::Connection& conn, const models::PurchaseOrderFilter& filter) {
    rows::BuiltQuery q(kPoListHeadSql);
    // An absent field adds no condition, so an empty filter lists all orders that have a vendor
    // row. Both date bounds are inclusive.
    if (filter.vendor_id) q.add(" AND po.vendor_id = ?", *filter.vendor_id);
    if (filter.status) q.add(" AND po.status = ?", *filter.status);
    if (filter.date_from) q.add(" AND po.order_date >= ?", *filter.date_from);
    if (filter.date_to) q.add(" AND po.order_date <= ?", *filter.date_to);
    q.append(kPoListTailSql);
    return rows::mapped(q.query_all(conn, read_purchase_order_list_row));
}

// Selects on the parsed status rather than in SQL, so a row counts as open by what
// parse_purchase_order_status made of its text. The kept summaries are moved out in their listed
// order.
Result<std::vector<models::PurchaseOrderSummary>> list_open_purchase_order_summaries(db::Connection& conn) {
    auto all = list_purchase_order_summaries(conn, {});
    if (!all) return all;
    std::vector<models::PurchaseOrderSummary> open;
    for (auto& s : *all)
        if (s.status == models::PurchaseOrderStatus::Sent || s.status == models::PurchaseOrderStatus::Partial)
            open.push_back(std::move(s));
    return open;
}

Result<std::vector<PurchaseOrderLineProgress>> load_purchase_order_line_progress(db::Connection& conn,
                                                                                  std::int64_t order_id) {
    return rows::mapped(conn.query_all(
        "SELECT id, description, COALESCE(received_quantity, 0), COALESCE(billed_quantity, 0) "
        "FROM purchase_order_line_items WHERE purchase_order_id = ?1 ORDER BY id",
        read_purchase_order_line_progress_row, order_id));
}

Result<std::vector<models::PurchaseOrderReceipt>> list_receipts_for_purchase_order(db::Connection& conn,
                                                                                   std::int64_t order_id) {
    // Declared outside the query because the row callback captures it by reference and uses it for
    // each receipt.
    rows::ColumnLookup cols(kPoReceiptColNames);
    auto receipts = rows::mapped(conn.query_all(
        "SELECT * FROM purchase_order_receipts WHERE purchase_order_id = ?1 ORDER BY receipt_date DESC, id DESC",
        [&](const db::Stmt& st) { return read_purchase_order_receipt_row(st, cols); }, order_id));
    if (!receipts) return receipts;
    // Runs one item query per receipt, after the receipt query has finished. The inner join to the
    // order lines drops an item whose line no longer exists.
    for (auto& rec : *receipts) {
        auto items = rows::mapped(conn.query_all(
            "SELECT pori.id, pori.receipt_id, pori.line_item_id, pori.quantity_received, poli.description "
            "FROM purchase_order_receipt_items pori "
            "JOIN purchase_order_line_items poli ON poli.id = pori.line_item_id "
            "WHERE pori.receipt_id = ?1 ORDER BY pori.id",
            read_purchase_order_receipt_item_row, rec.id));
        // One failed item query fails the whole call, so a caller does not get receipts with some
        // of their items missing.
        if (!items) return fail(items.error());
        rec.items = std::move(*items);
    }
    return receipts;
}

Result<std::string> compute_next_po_number(db::Connection& conn) {
    return next_series_number(conn, DocumentSeries::PurchaseOrder);
}

}  // namespace qv::repo
