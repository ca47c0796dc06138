/*
 * Checks, stores, lists and deletes products. The row functions each do one store operation, while
 * the record functions combine them in a transaction with reference checks, stock movement and
 * audit rows. Field checks are not repeated by the record functions, so callers run
 * check_product_fields or validate_product beforehand. The nested calls take the connection again
 * while the transaction holds it, so they depend on that hold being re-entrant.
 */
#include "services/items/products.hpp"

#include <cmath>
#include <utility>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "json/json.hpp"
#include "models/items/product.hpp"
#include "repositories/items/item_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "services/items/stock.hpp"
#include "services/audit/audit_log.hpp"
#include "services/audit/row_audit.hpp"
#include "util/amount_limit.hpp"
#include "util/field_checks.hpp"

namespace qv::items {

namespace {

constexpr std::size_t kMaxSkuChars = 50;
// A quantity on a saved form that differs from the stored one by no more than
// this is the same stock (the form echoes the stored double back).
constexpr double kQuantityTolerance = 1e-9;

AppError db_error(const DbError& e) { return AppError::from_sqlite(e); }

std::string not_found_text(std::int64_t id) { return "Product " + std::to_string(id) + " not found"; }

json::Value text_or_null(const std::optional<std::string>& t) { return t ? json::Value(*t) : json::Value(nullptr); }

std::string audit_values(const models::Product& p) {
    // Both keys are set in every case; a product without a SKU records null, which stays distinct
    // from an empty text.
    json::Value v = json::Value::object();
    v.set("name", json::Value(p.name));
    v.set("sku", text_or_null(p.sku));
    return json::write(v);
}

// The stored product, NotFound when no row has it.
Result<models::Product> stored_product(db::Connection& c, std::int64_t id) {
    return rows::found_or(repo::find_product_row(c, id), not_found_text(id));
}

// The product's SKU unused by another product and every id it names an
// existing row: else "SKU {sku} is already used" or "{Label} {id} not found".
Status require_product_refs(db::Connection& c, const models::Product& p) {
    // The product's own id goes along so that saving a product with an unchanged SKU does not
    // clash with itself. A missing or empty SKU is not tested for uniqueness.
    if (p.sku && !p.sku->empty())
        if (auto r = db::require_unused(c, "products", "sku", *p.sku, "SKU", p.id); !r) return r;
    return db::require_rows(c, {{"product_categories", p.category_id, "Product category"},
                                {"accounts", p.income_account_id, "Income account"},
                                {"accounts", p.expense_account_id, "Expense account"},
                                {"accounts", p.asset_account_id, "Asset account"},
                                {"tax_rates", p.tax_rate_id, "Tax rate"},
                                {"vendors", p.vendor_id, "Vendor"}});
}

}  // namespace

Status check_product_fields(const models::Product& product) {
    // The first broken rule ends the check, so this order decides which message a form with
    // several mistakes shows.
    if (auto r = require_non_empty(product.name, "Product name"); !r) return r;
    if (product.unit_price < 0) return fail(AppError::validation("Unit price cannot be negative"));
    if (product.cost_price < 0) return fail(AppError::validation("Cost price cannot be negative"));
    if (product.sku)
        if (auto r = require_max_chars(*product.sku, kMaxSkuChars, "SKU"); !r) return r;
    // These figures share one size limit. No rule in this function refuses a negative quantity or
    // reorder figure by its sign, unlike the two prices above.
    const std::pair<double, const char*> figures[] = {{product.unit_price, "Unit price"},
                                                      {product.cost_price, "Cost price"},
                                                      {product.quantity_on_hand, "Quantity on hand"},
                                                      {product.reorder_point, "Reorder point"},
                                                      {product.reorder_quantity, "Reorder quantity"}};
    for (const auto& [value, label] : figures)
        if (auto r = check_amount_limit(value, label); !r) return r;
    return {};
}

std::optional<std::string> validate_product(const models::Product& product) {
    if (auto r = check_product_fields(product); !r) return format_app_error(r.error());
    return std::nullopt;
}

std::optional<std::int64_t> find_product_id_by_sku(db::Database& db, std::string_view sku) {
    auto g = db::lock_connection(db);
    auto r = g->query_optional("SELECT id FROM products WHERE sku = ?1 LIMIT 1",
                               [](db::Stmt& st) { return st.get_int64(0); }, sku);
    if (!r) return std::nullopt;
    return *r;
}

Result<std::int64_t> insert_product(db::Database& db, const models::Product& p) {
    auto g = db::lock_connection(db);
    // Values are bound by position: the arguments must stay in the order of the column list.
    // update_product_row binds the same 19 in the same order and adds the id as ?20, so a new
    // column means changing both.
    auto r = g->execute(
        "INSERT INTO products (sku, name, description, category_id, unit_price, cost_price, track_inventory, "
        "quantity_on_hand, reorder_point, reorder_quantity, unit_of_measure, income_account_id, expense_account_id, "
        "asset_account_id, tax_rate_id, is_taxable, is_service, is_active, vendor_id) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19)",
        p.sku, p.name, p.description, p.category_id, p.unit_price, p.cost_price, p.track_inventory,
        p.quantity_on_hand, p.reorder_point, p.reorder_quantity, p.unit_of_measure, p.income_account_id,
        p.expense_account_id, p.asset_account_id, p.tax_rate_id, p.is_taxable, p.is_service, p.is_active,
        p.vendor_id);
    if (!r) return fail(db_error(r.error()));
    // Read under the same hold as the insert; after releasing it, another insert on the connection
    // could replace this id.
    return g->last_insert_rowid();
}

Result<models::Product> load_product(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return stored_product(g.conn(), id);
}

Status update_product_row(db::Database& db, const models::Product& p) {
    // Without an id the WHERE clause would have no row to name, so this is refused before the
    // connection is taken.
    if (!p.id) return fail(AppError::validation("Product ID required"));
    auto g = db::lock_connection(db);
    auto r = g->execute(
        "UPDATE products SET sku = ?1, name = ?2, description = ?3, category_id = ?4, unit_price = ?5, "
        "cost_price = ?6, track_inventory = ?7, quantity_on_hand = ?8, reorder_point = ?9, reorder_quantity = ?10, "
        "unit_of_measure = ?11, income_account_id = ?12, expense_account_id = ?13, asset_account_id = ?14, "
        "tax_rate_id = ?15, is_taxable = ?16, is_service = ?17, is_active = ?18, vendor_id = ?19, "
        "updated_at = datetime('now') WHERE id = ?20",
        p.sku, p.name, p.description, p.category_id, p.unit_price, p.cost_price, p.track_inventory,
        p.quantity_on_hand, p.reorder_point, p.reorder_quantity, p.unit_of_measure, p.income_account_id,
        p.expense_account_id, p.asset_account_id, p.tax_rate_id, p.is_taxable, p.is_service, p.is_active,
        p.vendor_id, *p.id);
    if (!r) return fail(db_error(r.error()));
    return {};
}

Status delete_product_row(db::Database& db, std::int64_t id) {
    // The check for records that still use the product and the delete share one transaction, so no
    // such record can appear between them.
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        return db::delete_row(c, "products", id, "Product");
    });
}

Result<std::vector<models::Product>> list_product_records(db::Database& db, const models::ProductFilter& filter) {
    auto g = db::lock_connection(db);
    return rows::mapped(repo::query_products(g.conn(), filter));
}

Result<models::Product> create_product_record(db::Database& db, const models::Product& product) {
    return db::with_transaction(db, [&](db::Connection& c) -> Result<models::Product> {
        // Checked before the insert so that a used SKU or unknown id is reported in words naming
        // the field, not as a constraint failure.
        if (auto r = require_product_refs(c, product); !r) return fail(r.error());
        auto id = insert_product(db, product);
        if (!id) return fail(id.error());
        (void)ledger::write_audit_log(db, "products", *id, ledger::kAuditInsert, std::nullopt, audit_values(product));
        // Reading the row back returns what the table holds, including the id and the values the
        // database filled in itself.
        return load_product(db, *id);
    });
}

Result<models::Product> update_product_record(db::Database& db, const models::Product& product) {
    if (!product.id) return fail(AppError::validation("Product ID required"));
    const std::int64_t id = *product.id;
    return db::with_transaction(db, [&](db::Connection& c) -> Result<models::Product> {
        // Read inside the transaction, so the quantity compared below is the one at the time of
        // saving, not the one the form was opened with.
        auto before = stored_product(c, id);
        if (!before) return fail(before.error());
        if (auto r = require_product_refs(c, product); !r) return fail(r.error());
        // Taken before the stock movement as well as the row update, so the audit comparison
        // includes a quantity changed by either.
        const auto stored = ledger::read_row_values(c, "products", id);
        models::Product row = product;
        // The stored flag decides, not the one on the form. Switching tracking off while changing
        // the quantity still records a movement; switching it on writes the given quantity
        // directly, without one.
        if (before->track_inventory) {
            // If the form was opened at 10, a sale then left 8 and the form is saved with 10, the
            // change is +2 and appears in the history as its own movement.
            const double change = product.quantity_on_hand - before->quantity_on_hand;
            if (std::fabs(change) > kQuantityTolerance) {
                auto moved = adjust_product_stock(db, id, "adjustment_set", change, std::string("manual"),
                                                  std::nullopt, std::string("Quantity changed on the product form"));
                if (!moved) return fail(moved.error());
                auto after = stored_product(c, id);
                if (!after) return fail(after.error());
                // update_product_row overwrites quantity_on_hand, so it must be given the figure
                // the movement left behind; otherwise the row could disagree with the stock
                // history.
                row.quantity_on_hand = after->quantity_on_hand;
            } else {
                // A gap within the tolerance is dropped in favour of the stored number, so
                // repeated saves cannot shift the quantity without a history row.
                row.quantity_on_hand = before->quantity_on_hand;
            }
        }
        // Comes after the movement because it writes all the stored fields, the settled quantity
        // among them.
        if (auto u = update_product_row(db, row); !u) return fail(u.error());
        ledger::audit_row_update(db, "products", id, stored, ledger::read_row_values(c, "products", id));
        return stored_product(c, id);
    });
}

Status delete_product_record(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        if (auto r = db::require_row(c, "products", id, "Product"); !r) return r;
        // A row that cannot be read is still deleted; its audit row then has
        // the empty text as old values.
        auto before = repo::find_product_row(c, id);
        if (before && !*before) return {};
        if (!before) {
            // Selects a constant, so it can confirm the row even when the product's own columns
            // cannot be read.
            auto exists = c.query_optional("SELECT 1 FROM products WHERE id = ?1",
                                           [](db::Stmt& st) { return st.get_int64(0); }, id);
            if (!exists) return fail(db_error(exists.error()));
            if (!*exists) return {};
        }
        // The old values were read above because the row is gone after this. A refusal, such as a
        // product still in use, returns before any audit row is written.
        if (auto d = delete_product_row(db, id); !d) return d;
        (void)ledger::write_audit_log(db, "products", id, ledger::kAuditDelete,
                                      before ? audit_values(**before) : std::string(), std::nullopt);
        return {};
    });
}

}  // namespace qv::items
