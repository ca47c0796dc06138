/*
 * Books a delivery against an order: a receipt with its items, raised received quantities, a new
 * order status and stock movements. All items are checked before the first write, and the lines
 * read for those checks later supply each item's product. The status is computed from the stored
 * sums, so it has to follow the quantity updates. Everything runs in one transaction, and billing
 * calls the same function inside its own when a bill also receives goods.
 */
#include "services/purchases/purchase_order_receiving.hpp"

#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "repositories/purchases/purchase_order_lists.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/items/stock.hpp"
#include "services/purchases/quantity_text.hpp"
#include "util/field_checks.hpp"
#include "util/word_list.hpp"

namespace qv::purchases {

namespace {

// An order line as it stood before this receipt. check_po_receipt_items measures the remainder
// against it, and the receipt takes the product from it. Without a product_id the line moves no
// stock.
struct PoReceivedLine {
    std::int64_t order_id = 0;
    double quantity = 0.0;
    double received = 0.0;
    std::optional<std::int64_t> product_id;
};

// Received comes before quantity in the SELECT of check_po_receipt_items, hence columns 1 and 2 in
// this order.
DbResult<PoReceivedLine> read_po_received_line(const db::Stmt& st) {
    rows::RowReader r(st);
    PoReceivedLine l;
    l.order_id = r.integer(0);
    l.received = r.real(1);
    l.quantity = r.real(2);
    l.product_id = r.opt_integer(3);
    return r.finish(std::move(l));
}

// The refusal of more than a line has left to receive. When every line of the
// order has arrived in full (a delivery sent again), it names the order and
// its receipts' days instead.
AppError beyond_remaining_refusal(db::Connection& c, std::int64_t order_id, double sum, double remaining) {
    // One query gives the number of lines, how many still await goods, and the order's number. The
    // comparison inside SUM yields 1 or 0 per line, so the sum is a count.
    auto open = rows::mapped(c.query_row(
        "SELECT COUNT(*), COALESCE(SUM(quantity > COALESCE(received_quantity, 0)), 0), "
        "(SELECT po_number FROM purchase_orders WHERE id = ?1) FROM purchase_order_line_items "
        "WHERE purchase_order_id = ?1",
        [](const db::Stmt& st) -> DbResult<std::tuple<std::int64_t, std::int64_t, std::string>> {
            rows::RowReader r(st);
            std::tuple<std::int64_t, std::int64_t, std::string> t{r.integer(0), r.integer(1), r.text(2)};
            return r.finish(std::move(t));
        },
        order_id));
    if (!open) return open.error();
    const auto& [lines, unreceived, number] = *open;
    // Any line still open means the request asked too much of one line, so the quantities are
    // named. An order without lines also lands here, since "received in full" would be untrue of
    // it.
    if (lines == 0 || unreceived > 0)
        return AppError::validation("Cannot receive " + plain_quantity(sum) + " items. Only " +
                                    plain_quantity(remaining) + " remaining to receive.");
    auto days = c.query_all(
        "SELECT DISTINCT receipt_date FROM purchase_order_receipts WHERE purchase_order_id = ?1 ORDER BY receipt_date",
        [](db::Stmt& st) { return st.get_text(0); }, order_id);
    if (!days) return AppError::from_sqlite(days.error());
    std::string text = "Purchase order " + number + " has already been received in full";
    // The days are left out when no receipt is stored for the order.
    if (!days->empty()) text += " (received " + util::word_list(*days) + ")";
    return AppError::validation(text + ". Nothing is left to receive.");
}

// The checks of every item before the receipt writes anything.
Result<std::map<std::int64_t, PoReceivedLine>> check_po_receipt_items(db::Connection& c,
                                                                 const models::ReceiveItemsRequest& req) {
    // Lines are read once and kept by id, while asked holds the running sum per line. Nothing is
    // written here, so the remainder stays the same throughout the loop.
    std::map<std::int64_t, PoReceivedLine> lines;
    std::map<std::int64_t, double> asked;
    for (const auto& item : req.items) {
        auto found = lines.find(item.line_item_id);
        if (found == lines.end()) {
            auto line = rows::mapped(c.query_row(
                "SELECT purchase_order_id, COALESCE(received_quantity, 0), quantity, product_id "
                "FROM purchase_order_line_items WHERE id = ?1",
                read_po_received_line, item.line_item_id));
            if (!line) return fail(line.error());
            // Comes before the quantity test, so a line of another order is refused even with a
            // quantity of 0.
            if (line->order_id != req.purchase_order_id)
                return fail(AppError::validation("That line is not on this purchase order"));
            found = lines.emplace(item.line_item_id, std::move(*line)).first;
        }
        if (!(item.quantity_received > 0)) continue;
        double& sum = asked[item.line_item_id];
        sum += item.quantity_received;
        const double remaining = found->second.quantity - found->second.received;
        // Compares the sum of all rows for the line, not just this one. With 10 ordered and 6
        // received, rows of 3 and 2 reach 5 against 4 remaining and are refused. There is no
        // tolerance here, unlike in billing.
        if (sum > remaining) return fail(beyond_remaining_refusal(c, req.purchase_order_id, sum, remaining));
    }
    return lines;
}

// Received when everything ordered arrived, partial when anything did.
Status recompute_po_status(db::Connection& c, std::int64_t order_id) {
    // Works on the order's totals after the receipt's updates. With 10 ordered, 4 received gives
    // partial and 10 gives received.
    auto sums = rows::mapped(c.query_row(
        "SELECT COALESCE(SUM(quantity), 0), COALESCE(SUM(received_quantity), 0) FROM purchase_order_line_items "
        "WHERE purchase_order_id = ?1",
        [](const db::Stmt& st) -> DbResult<std::pair<double, double>> {
            rows::RowReader r(st);
            std::pair<double, double> p{r.real(0), r.real(1)};
            return r.finish(p);
        },
        order_id));
    if (!sums) return fail(sums.error());
    const auto [ordered, received] = *sums;
    const char* status = nullptr;
    if (received >= ordered) status = "received";
    else if (received > 0) status = "partial";
    // Nothing has been received yet, so the order keeps the status it has.
    if (!status) return {};
    return rows::written(c.execute("UPDATE purchase_orders SET status = ?1, updated_at = datetime('now') WHERE id = ?2",
                                   std::string_view(status), order_id));
}

}  // namespace

// Stores the receipt and returns its id. The order of steps matters: the checks come first, the
// receipt row gives the id its items need, and the status follows the last quantity update.
Result<std::int64_t> receive_purchase_order_items_tx(db::Database& db, const models::ReceiveItemsRequest& req) {
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        if (auto r = db::require_row(c, "purchase_orders", req.purchase_order_id, "Purchase order"); !r)
            return fail(r.error());
        if (auto r = parse_calendar_date_field(req.receipt_date, "Receipt date"); !r) return fail(r.error());
        auto lines = check_po_receipt_items(c, req);
        if (!lines) return fail(lines.error());
        if (auto w = rows::written(c.execute(
                "INSERT INTO purchase_order_receipts (purchase_order_id, receipt_date, received_by, notes) "
                "VALUES (?1, ?2, ?3, ?4)",
                req.purchase_order_id, req.receipt_date, req.received_by, req.notes));
            !w)
            return fail(w.error());
        // Read at once, because the item inserts below change the last row id.
        const std::int64_t receipt_id = c.last_insert_rowid();
        std::vector<std::pair<std::int64_t, double>> stock;
        for (const auto& item : req.items) {
            // The same test as in check_po_receipt_items, so exactly the quantities counted there
            // are written.
            if (!(item.quantity_received > 0)) continue;
            if (auto w = rows::written(c.execute(
                    "INSERT INTO purchase_order_receipt_items (receipt_id, line_item_id, quantity_received) "
                    "VALUES (?1, ?2, ?3)",
                    receipt_id, item.line_item_id, item.quantity_received));
                !w)
                return fail(w.error());
            if (auto w = rows::written(c.execute(
                    "UPDATE purchase_order_line_items SET received_quantity = COALESCE(received_quantity, 0) + ?1 "
                    "WHERE id = ?2",
                    item.quantity_received, item.line_item_id));
                !w)
                return fail(w.error());
            // The checks put every requested line into the map, so at always finds it.
            const auto& line = lines->at(item.line_item_id);
            // Gathered here and applied after the status, one movement per received item, even
            // when two items share a product.
            if (line.product_id) stock.emplace_back(*line.product_id, item.quantity_received);
        }
        if (auto s = recompute_po_status(c, req.purchase_order_id); !s) return fail(s.error());
        for (const auto& [product, quantity] : stock) {
            // The movement names the purchase order as its source, not the receipt.
            auto moved = items::adjust_product_stock(db, product, "purchase", quantity, std::string("purchase_order"),
                                                     req.purchase_order_id, std::nullopt);
            if (!moved) return fail(moved.error());
        }
        return receipt_id;
    });
}

Result<std::vector<models::PurchaseOrderReceipt>> list_receipts_for_purchase_order(db::Database& db,
                                                                                   std::int64_t order_id) {
    // The guard is held until the repository has returned the whole list.
    auto g = db::lock_connection(db);
    return repo::list_receipts_for_purchase_order(g.conn(), order_id);
}

}  // namespace qv::purchases
