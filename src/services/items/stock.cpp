/*
 * Moves a product's quantity on hand and records each movement in stock_adjustments.
 * adjust_product_stock does the work for any caller: it reads the product, leaves an untracked one
 * alone, and otherwise writes the new quantity and a history row in one transaction.
 * adjust_stock_by_hand wraps it with an amount check, an audit row and a read-back, and its outer
 * transaction covers all the writes. An empty optional is the signal between them that nothing
 * moved.
 */
#include "services/items/stock.hpp"

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "db/run_lookups.hpp"
#include "json/json.hpp"
#include "models/items/product.hpp"
#include "repositories/items/item_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/items/products.hpp"
#include "services/audit/audit_log.hpp"
#include "util/amount_limit.hpp"

namespace qv::items {

namespace {

AppError stock_db_error(const DbError& e) { return AppError::from_sqlite(e); }

struct StockState {
    double quantity = 0.0;
    bool tracked = false;
};

// The run memo's question: this product is left alone by a stock move.
constexpr char kUntrackedStock = 0;

// quantity_on_hand (NULL fails) and whether track_inventory is exactly 1.
DbResult<StockState> read_stock_state(const db::Stmt& st) {
    rows::RowReader r(st);
    StockState s;
    s.quantity = r.real(0);
    // The comparison is between optionals, so NULL, 0 and 2 all differ from 1 and count as
    // untracked.
    s.tracked = r.opt_integer(1) == std::optional<std::int64_t>(1);
    return r.finish(s);
}

std::string stock_audit_values(std::int64_t product_id, std::string_view type, double change) {
    json::Value v = json::Value::object();
    v.set("adjustment_type", json::Value(type));
    v.set("product_id", json::Value(product_id));
    v.set("quantity_change", json::Value(change));
    return json::write(v);
}

}  // namespace

Result<std::optional<std::int64_t>> adjust_product_stock(db::Database& db, std::int64_t product_id,
                                                         std::string_view adjustment_type, double quantity_change,
                                                         const std::optional<std::string>& reference_type,
                                                         std::optional<std::int64_t> reference_id,
                                                         const std::optional<std::string>& notes) {
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::optional<std::int64_t>> {
        // Inside a run an untracked product is read once: it stays untracked until its row changes.
        db::RunLookups* memo = db::run_lookups(c);
        // The key is the address of kUntrackedStock together with the product id; the constant's
        // value plays no part. Without a memo the table is read each time.
        if (memo && memo->find(&kUntrackedStock, product_id)) return std::optional<std::int64_t>{};
        auto state = c.query_row("SELECT quantity_on_hand, track_inventory FROM products WHERE id = ?1",
                                 read_stock_state, product_id);
        if (!state) return fail(db::not_found_or_error(state.error(), "Product", product_id));
        if (!state->tracked) {
            // Only the untracked answer is remembered. A tracked product's quantity changes with
            // each move, so a remembered one would give the next move a wrong starting value.
            if (memo) memo->remember(&kUntrackedStock, product_id, {}, {{"products", product_id}});
            return std::optional<std::int64_t>{};
        }
        const double before = state->quantity;
        // There is no floor: 5 on hand with a change of -8 stores -3, and the history row shows 5,
        // -8 and -3.
        const double after = before + quantity_change;
        // Writes the computed total, not an increment, so the read above must stay in the same
        // transaction or a movement in between would be overwritten.
        if (auto u = c.execute("UPDATE products SET quantity_on_hand = ?1, updated_at = datetime('now') WHERE id = ?2",
                               after, product_id);
            !u)
            return fail(stock_db_error(u.error()));
        auto ins = c.execute(
            "INSERT INTO stock_adjustments (product_id, adjustment_type, quantity_change, quantity_before, "
            "quantity_after, reference_type, reference_id, notes) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
            product_id, adjustment_type, quantity_change, before, after, reference_type, reference_id, notes);
        if (!ins) return fail(stock_db_error(ins.error()));
        // A present id tells the caller that stock moved. It is read before anything else can
        // insert on this connection.
        return std::optional<std::int64_t>(c.last_insert_rowid());
    });
}

Result<std::vector<models::StockAdjustment>> list_stock_adjustments(db::Database& db, std::int64_t product_id) {
    auto g = db::lock_connection(db);
    return rows::mapped(repo::query_stock_adjustments(g.conn(), product_id));
}

Result<models::Product> adjust_stock_by_hand(db::Database& db, std::int64_t product_id, double quantity_change,
                                             std::string_view adjustment_type,
                                             const std::optional<std::string>& notes) {
    // The limit guards manual entries only; adjust_product_stock itself accepts any size. Checking
    // before the transaction means a refusal writes nothing.
    if (auto r = check_amount_limit(quantity_change, "Quantity change"); !r) return fail(r.error());
    return db::with_transaction(db, [&]() -> Result<models::Product> {
        auto moved = adjust_product_stock(db, product_id, adjustment_type, quantity_change, std::string("manual"),
                                          std::nullopt, notes);
        if (!moved) return fail(moved.error());
        // Tests whether an id is present, not its value: an untracked product gives success with
        // an empty optional and gets no audit row.
        if (*moved)
            (void)ledger::write_audit_log(db, "stock_adjustments", product_id, ledger::kAuditInsert, std::nullopt,
                                          stock_audit_values(product_id, adjustment_type, quantity_change));
        // Read inside the transaction, so the returned quantity includes this move; for an
        // untracked product it is the unchanged record.
        return load_product(db, product_id);
    });
}

}  // namespace qv::items
