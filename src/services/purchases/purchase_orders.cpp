/*
 * Checks and stores purchase orders with their lines. Plain reads go to the repository under the
 * connection lock, while creating, updating and deleting run in a transaction where each step
 * returns its error at once, which undoes the steps before it. Create and update share one path:
 * the given order is copied, checked and rounded, then the header is written, then the lines in
 * list order. An update also compares the lines with the stored ones, and what a line has received
 * or billed limits how far it can change. Setting the status is a single statement that looks at
 * neither lines nor receipts.
 */
#include "services/purchases/purchase_orders.hpp"
#include "util/text.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "repositories/purchases/purchase_order_lists.hpp"
#include "repositories/purchases/purchase_order_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "services/purchases/quantity_text.hpp"
#include "services/sales/new_invoice.hpp"
#include "util/amount_limit.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"

namespace qv::purchases {

namespace {

// A line may be lowered to exactly what was received or billed.
constexpr double kPoFloorTolerance = 0.000000001;

// Shared by creating and updating an order. received_quantity is a literal 0 and not a parameter,
// so a received figure carried by the caller's line is ignored for a new row. The parameters must
// stay in the order insert_po_line passes them; ?7 is the line's position.
constexpr std::string_view kPoLineInsertSql =
    "INSERT INTO purchase_order_line_items (purchase_order_id, product_id, description, quantity, unit_price, "
    "received_quantity, line_total, line_order, vendor_item_number, attributes, class_id, location_id) "
    "VALUES (?1, ?2, ?3, ?4, ?5, 0, ?6, ?7, ?8, ?9, ?10, ?11)";

// One new line of order `order_id` at `position`, nothing received or billed.
Status insert_po_line(db::Connection& c, std::int64_t order_id, const models::PurchaseOrderLineItem& l,
                      std::int64_t position) {
    // The line total is stored as the record gives it, not worked out again from quantity and unit
    // price; checked_purchase_order has rounded it to cents by then.
    return rows::written(c.execute(kPoLineInsertSql, order_id, l.product_id, l.description, l.quantity,
                                   l.unit_price, l.line_total, position, l.vendor_item_number,
                                   sales::line_attributes_json(l.attributes), l.class_id, l.location_id));
}

// The update's line steps, after the header was rewritten.
Status apply_po_line_changes(db::Connection& c, std::int64_t order_id,
                             const std::vector<models::PurchaseOrderLineItem>& incoming) {
    // The lines as they stand before this update, with their received and billed quantities. The
    // database is asked for these because the caller's record may be out of date.
    auto stored = repo::load_purchase_order_line_progress(c, order_id);
    if (!stored) return fail(stored.error());
    // Ids the caller still lists. Lines without an id are new and play no part in deciding what is
    // removed.
    std::set<std::int64_t> kept_ids;
    for (const auto& l : incoming)
        if (l.id) kept_ids.insert(*l.id);
    // Holds pointers into `stored`, so that vector must stay unchanged until the last loop is
    // done.
    std::map<std::int64_t, const repo::PurchaseOrderLineProgress*> by_id;
    for (const auto& s : *stored) {
        // Lines about to be removed are entered too. That does no harm: their ids are absent from
        // `incoming`, so the lookup below can't hit them.
        by_id[s.id] = &s;
        if (kept_ids.contains(s.id)) continue;
        // Either quantity above zero blocks the removal. The refusal also undoes the header
        // rewrite and the lines deleted in earlier turns, because they share the caller's
        // transaction.
        if (s.received_quantity > 0 || s.billed_quantity > 0)
            return fail(AppError::validation("\"" + s.description +
                                             "\" has already been received or billed, so it can't be removed from "
                                             "the order."));
        if (auto d = rows::written(c.execute("DELETE FROM purchase_order_line_items WHERE id = ?1", s.id)); !d)
            return d;
    }
    for (std::size_t i = 0; i < incoming.size(); ++i) {
        const auto& l = incoming[i];
        const auto position = static_cast<std::int64_t>(i);
        // An id that is not one of this order's lines is treated like a missing id: the line is
        // added as a new row and the given id is dropped. This keeps an update from touching
        // another order's lines.
        const auto found = l.id ? by_id.find(*l.id) : by_id.end();
        if (found == by_id.end()) {
            if (auto w = insert_po_line(c, order_id, l, position); !w) return w;
            continue;
        }
        // The larger of the two is the lowest quantity allowed. With 4 received and 6 billed the
        // floor is 6: a new quantity of 6 passes and 5 is refused. The tolerance lets through a
        // quantity that falls short of the floor by binary noise alone.
        const double floor = std::max(found->second->received_quantity, found->second->billed_quantity);
        if (floor > l.quantity + kPoFloorTolerance)
            return fail(AppError::validation("\"" + l.description + "\": " + plain_quantity(floor) +
                                             " already received or billed, so the quantity can't be less than "
                                             "that."));
        // Received and billed quantities are left out of the SET list, so they survive the
        // rewrite, and the row keeps its id. line_order is written even if nothing else changed,
        // since removing or moving one line shifts the positions of others.
        if (auto w = rows::written(c.execute(
                "UPDATE purchase_order_line_items SET product_id = ?1, description = ?2, quantity = ?3, "
                "unit_price = ?4, line_total = ?5, line_order = ?6, vendor_item_number = ?7, attributes = ?8, "
                "class_id = ?9, location_id = ?10 WHERE id = ?11",
                l.product_id, l.description, l.quantity, l.unit_price, l.line_total, position, l.vendor_item_number,
                sales::line_attributes_json(l.attributes), l.class_id, l.location_id, *l.id));
            !w)
            return w;
    }
    return {};
}

// The order as it is stored: its money figures rounded to cents, after its
// dates, figures and the rows it names are checked. Refusals name the field
// ("Order date must be a valid date in YYYY-MM-DD format", "Line 2 quantity
// must be an amount between ...", "Vendor 9 not found", "Purchase order number
// PO-0002 is already used").
Result<models::PurchaseOrder> checked_purchase_order(db::Connection& c, const models::PurchaseOrder& given) {
    // Works on a copy: the caller's record stays as given, and the writers must store the returned
    // order to get the rounded figures.
    models::PurchaseOrder o = given;
    if (auto r = require_non_empty(o.po_number, "Purchase order number"); !r) return fail(r.error());
    if (auto r = parse_calendar_date_field(o.order_date, "Order date"); !r) return fail(r.error());
    // A blank expected date counts as not given and skips the check; the text itself is passed on
    // as it is.
    if (o.expected_date && !util::trim_blanks(*o.expected_date).empty())
        if (auto r = parse_calendar_date_field(*o.expected_date, "Expected date"); !r) return fail(r.error());
    // Pointers into the copy, so the loop can check and round each figure in place. The limit is
    // tested before rounding: 19.996 is checked as given and then becomes 20.00.
    const std::pair<double*, const char*> figures[] = {
        {&o.subtotal, "Subtotal"}, {&o.tax_amount, "Tax amount"}, {&o.total, "Total"}};
    for (const auto& [value, label] : figures) {
        if (auto r = check_amount_limit(*value, label); !r) return fail(r.error());
        *value = round_cents(*value);
    }
    for (std::size_t i = 0; i < o.line_items.size(); ++i) {
        auto& l = o.line_items[i];
        const std::string n = "Line " + std::to_string(i + 1) + " ";
        const std::pair<double*, std::string> line_figures[] = {
            {&l.quantity, n + "quantity"}, {&l.unit_price, n + "unit price"}, {&l.line_total, n + "total"}};
        for (const auto& [value, label] : line_figures)
            if (auto r = check_amount_limit(*value, label); !r) return fail(r.error());
        // Of the line's figures just the total is rounded. Quantity and unit price keep their
        // decimals, so a quantity of 2.125 or a price of 0.0375 is stored in full.
        l.line_total = round_cents(l.line_total);
        if (auto r = db::require_row(c, "products", l.product_id, "Product"); !r) return fail(r.error());
        if (auto r = db::require_rows(c, {{"classes", l.class_id, n + "class"}, {"locations", l.location_id, n + "location"}});
            !r)
            return fail(r.error());
    }
    if (auto r = db::require_rows(c, {{"vendors", o.vendor_id, "Vendor"}, {"projects", o.project_id, "Project"}}); !r)
        return fail(r.error());
    // The order's own id goes along so that an update that keeps its number is not refused because
    // of its own row.
    if (auto r = db::require_unused(c, "purchase_orders", "po_number", o.po_number, "Purchase order number", o.id);
        !r)
        return fail(r.error());
    return o;
}

}  // namespace

Result<std::string> compute_next_po_number(db::Database& db) {
    // The guard lives until the return value has been built, so the whole query runs under the
    // lock. The other reads below work the same way.
    auto g = db::lock_connection(db);
    return repo::compute_next_po_number(g.conn());
}

Result<models::PurchaseOrder> load_purchase_order(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return repo::load_purchase_order(g.conn(), id);
}

Result<std::int64_t> insert_purchase_order(db::Database& db, const models::PurchaseOrder& given,
                                           std::optional<std::string_view> import_key) {
    // The checks run inside the transaction as well, so the vendor, products and number they
    // looked at belong to the same unit of work as the insert.
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        auto checked = checked_purchase_order(c, given);
        if (!checked) return fail(checked.error());
        const models::PurchaseOrder& o = *checked;
        const std::int64_t row_version = import_key ? 1 : 0;
        if (auto w = rows::written(c.execute(
                "INSERT INTO purchase_orders (po_number, vendor_id, order_date, expected_date, status, subtotal, "
                "tax_amount, total, shipping_address, shipping_method, terms, notes, approved_by, approved_at, "
                "external_ref, row_version, project_id) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)",
                o.po_number, o.vendor_id, o.order_date, o.expected_date,
                models::purchase_order_status_word(o.status), o.subtotal, o.tax_amount, o.total, o.shipping_address,
                o.shipping_method, o.terms, o.notes, o.approved_by, o.approved_at, import_key, row_version,
                o.project_id));
            !w)
            return fail(w.error());
        // Must be read before the lines go in, because each line insert changes the connection's
        // last row id.
        const std::int64_t id = c.last_insert_rowid();
        for (std::size_t i = 0; i < o.line_items.size(); ++i)
            if (auto w = insert_po_line(c, id, o.line_items[i], static_cast<std::int64_t>(i)); !w) return fail(w.error());
        return id;
    });
}

Result<std::vector<models::PurchaseOrderSummary>> list_purchase_order_summaries(
    db::Database& db, const models::PurchaseOrderFilter& filter) {
    auto g = db::lock_connection(db);
    return repo::list_purchase_order_summaries(g.conn(), filter);
}

Result<std::vector<models::PurchaseOrderSummary>> list_open_purchase_order_summaries(db::Database& db) {
    auto g = db::lock_connection(db);
    return repo::list_open_purchase_order_summaries(g.conn());
}

Status update_purchase_order_tx(db::Database& db, const models::PurchaseOrder& given) {
    // Tested first because the code below dereferences the id without looking again.
    if (!given.id) return fail(AppError::validation("Purchase order ID required"));
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        // An UPDATE that matches no row is not an error in SQLite, so a missing order has to be
        // caught here, before its lines are handled.
        if (auto r = db::require_row(c, "purchase_orders", *given.id, "Purchase order"); !r) return r;
        auto checked = checked_purchase_order(c, given);
        if (!checked) return fail(checked.error());
        const models::PurchaseOrder& o = *checked;
        // The purchase order number was checked with the rest but is not among the columns
        // written, so a changed number in the record has no effect.
        if (auto w = rows::written(c.execute(
                "UPDATE purchase_orders SET vendor_id = ?1, order_date = ?2, expected_date = ?3, status = ?4, "
                "subtotal = ?5, tax_amount = ?6, total = ?7, shipping_address = ?8, shipping_method = ?9, "
                "terms = ?10, notes = ?11, approved_by = ?12, approved_at = ?13, project_id = ?14, "
                "updated_at = datetime('now') WHERE id = ?15",
                o.vendor_id, o.order_date, o.expected_date, models::purchase_order_status_word(o.status), o.subtotal,
                o.tax_amount, o.total, o.shipping_address, o.shipping_method, o.terms, o.notes, o.approved_by,
                o.approved_at, o.project_id, *o.id));
            !w)
            return w;
        // A refused line fails the whole lambda, so the header just written is rolled back with
        // it.
        return apply_po_line_changes(c, *o.id, o.line_items);
    });
}

Status delete_purchase_order_row(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        // Counted in the same transaction as the deletes, so the answer still holds when they run.
        auto receipts = rows::mapped(c.query_row("SELECT COUNT(*) FROM purchase_order_receipts WHERE purchase_order_id = ?1",
                                                 [](db::Stmt& st) { return st.get_int64(0); }, id));
        if (!receipts) return fail(receipts.error());
        if (*receipts > 0)
            return fail(AppError::validation(
                "Cannot delete purchase order with existing receipts. Mark as cancelled instead."));
        // Lines go before the order they point to. For an unknown id this matches nothing, and the
        // row check that follows then ends the transaction with an error.
        if (auto d = rows::written(c.execute("DELETE FROM purchase_order_line_items WHERE purchase_order_id = ?1", id));
            !d)
            return d;
        if (auto r = db::require_row(c, "purchase_orders", id, "Purchase order"); !r) return r;
        return rows::written(c.execute("DELETE FROM purchase_orders WHERE id = ?1", id));
    });
}

Status set_purchase_order_status(db::Database& db, std::int64_t id, models::PurchaseOrderStatus status) {
    auto g = db::lock_connection(db);
    // One statement needs no transaction; the lock is enough. Lines and received quantities are
    // not consulted, so the stored word can differ from what the receipts would give.
    return rows::written(g->execute("UPDATE purchase_orders SET status = ?1, updated_at = datetime('now') WHERE id = ?2",
                                    models::purchase_order_status_word(status), id));
}

Result<models::PurchaseOrderStatus> read_purchase_order_status_text(std::string_view text) {
    const std::string word = util::ascii_lower(text);
    // Compares with the same words that are written to the database: "SENT" is lowered to "sent"
    // and gives Sent, while "closed" matches none. A new status must be added to this list before
    // it can be read.
    for (auto s : {models::PurchaseOrderStatus::Draft, models::PurchaseOrderStatus::Sent,
                   models::PurchaseOrderStatus::Partial, models::PurchaseOrderStatus::Received,
                   models::PurchaseOrderStatus::Cancelled})
        if (word == models::purchase_order_status_word(s)) return s;
    return fail(AppError::validation("\"" + std::string(text) +
                                     "\" is not a purchase order status. Use draft, sent, partial, received or "
                                     "cancelled."));
}

}  // namespace qv::purchases
