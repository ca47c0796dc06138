/*
 * Builds product, service, stock movement and valuation records from query rows, and runs the
 * lookups and lists that need them. For the first three, an enum and a name array form a pair: a
 * ColumnLookup built from the names is resolved against the statement, and the enum then picks the
 * column for each field. Each query creates its own lookup outside the row callback, so it lives
 * across all rows of that query. Valuation rows are the exception and are read by fixed position.
 */
#include "repositories/items/item_rows.hpp"

#include "db/connection.hpp"
#include "repositories/rows/built_query.hpp"
#include "repositories/rows/column.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// Each enumerator is an index into kProductNames, so the two lists must keep the same order and
// length. For example, kPVendor is 21 and the entry at 21 is "vendor_id". A name added in the
// middle of just one list would make later fields read the wrong columns.
enum ProductCol : std::size_t {
    kPId, kPSku, kPName, kPDescription, kPCategory, kPUnitPrice, kPCostPrice, kPTrack, kPQuantity,
    kPReorderPoint, kPReorderQuantity, kPUnit, kPIncome, kPExpense, kPAsset, kPTaxRate, kPTaxable,
    kPService, kPActive, kPCreated, kPUpdated, kPVendor,
};
constexpr std::string_view kProductNames[] = {
    "id", "sku", "name", "description", "category_id", "unit_price", "cost_price", "track_inventory",
    "quantity_on_hand", "reorder_point", "reorder_quantity", "unit_of_measure", "income_account_id",
    "expense_account_id", "asset_account_id", "tax_rate_id", "is_taxable", "is_service", "is_active",
    "created_at", "updated_at", "vendor_id",
};

// Runs parallel to kStockNames in the same way, from kSId at 0 to kSAt at 11, "adjusted_at".
enum StockCol : std::size_t {
    kSId, kSProduct, kSType, kSChange, kSBefore, kSAfter, kSUnitCost, kSRefType, kSRefId, kSNotes, kSBy, kSAt,
};
constexpr std::string_view kStockNames[] = {
    "id", "product_id", "adjustment_type", "quantity_change", "quantity_before", "quantity_after",
    "unit_cost", "reference_type", "reference_id", "notes", "adjusted_by", "adjusted_at",
};

// Runs parallel to kServiceNames, ending with kVUpdated at 10, "updated_at". The kV prefix keeps
// these names apart from the stock ones, as all three enums are unscoped and share one scope.
enum ServiceCol : std::size_t {
    kVId, kVCode, kVName, kVDescription, kVPrice, kVIncome, kVTaxRate, kVTaxable, kVActive, kVCreated, kVUpdated,
};
constexpr std::string_view kServiceNames[] = {
    "id", "code", "name", "description", "default_price", "income_account_id", "tax_rate_id",
    "is_taxable", "is_active", "created_at", "updated_at",
};

// Turns a filter's bool into the 0 or 1 that the is_active column is compared with.
std::int64_t as_flag(bool b) { return b ? 1 : 0; }

}  // namespace

// Each constructor ties its lookup type to one name array. Having separate types keeps a service
// lookup from being passed to the product reader by mistake.
ProductColumns::ProductColumns() : rows::ColumnLookup(kProductNames) {}
StockAdjustmentColumns::StockAdjustmentColumns() : rows::ColumnLookup(kStockNames) {}
ServiceColumns::ServiceColumns() : rows::ColumnLookup(kServiceNames) {}

DbResult<models::Product> read_product_row(const db::Stmt& st, ProductColumns& cols) {
    // Must run before the first cols[...] below, because the indexes depend on which columns this
    // statement returns and in what order.
    cols.resolve(st);
    rows::RowReader r(st);
    models::Product p;
    p.id = r.integer(cols[kPId]);
    p.sku = r.opt_text(cols[kPSku]);
    p.name = r.text(cols[kPName]);
    p.description = r.opt_text(cols[kPDescription]);
    p.category_id = r.opt_integer(cols[kPCategory]);
    p.unit_price = r.real(cols[kPUnitPrice]);
    p.cost_price = r.real(cols[kPCostPrice]);
    p.track_inventory = r.int32_is_one(cols[kPTrack]);
    p.quantity_on_hand = r.real(cols[kPQuantity]);
    p.reorder_point = r.real(cols[kPReorderPoint]);
    p.reorder_quantity = r.real(cols[kPReorderQuantity]);
    p.unit_of_measure = r.text(cols[kPUnit]);
    p.income_account_id = r.opt_integer(cols[kPIncome]);
    p.expense_account_id = r.opt_integer(cols[kPExpense]);
    p.asset_account_id = r.opt_integer(cols[kPAsset]);
    p.tax_rate_id = r.opt_integer(cols[kPTaxRate]);
    p.is_taxable = r.int32_is_one(cols[kPTaxable]);
    p.is_service = r.int32_is_one(cols[kPService]);
    p.is_active = r.int32_is_one(cols[kPActive]);
    p.created_at = r.opt_text(cols[kPCreated]);
    p.updated_at = r.opt_text(cols[kPUpdated]);
    p.vendor_id = r.opt_integer(cols[kPVendor]);
    // The reads above carry on without individual checks; the outcome of the row is decided here,
    // so a partly filled product is not returned as a success.
    return r.finish(std::move(p));
}

DbResult<models::StockAdjustment> read_stock_adjustment_row(const db::Stmt& st, StockAdjustmentColumns& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    models::StockAdjustment a;
    a.id = r.integer(cols[kSId]);
    a.product_id = r.integer(cols[kSProduct]);
    a.adjustment_type = r.text(cols[kSType]);
    a.quantity_change = r.real(cols[kSChange]);
    a.quantity_before = r.real(cols[kSBefore]);
    a.quantity_after = r.real(cols[kSAfter]);
    // Read as optional so that a movement without a cost stays distinct from one whose cost is 0.
    a.unit_cost = r.opt_real(cols[kSUnitCost]);
    a.reference_type = r.opt_text(cols[kSRefType]);
    a.reference_id = r.opt_integer(cols[kSRefId]);
    a.notes = r.opt_text(cols[kSNotes]);
    a.adjusted_by = r.opt_text(cols[kSBy]);
    a.adjusted_at = r.opt_text(cols[kSAt]);
    return r.finish(std::move(a));
}

DbResult<models::Service> read_service_record_row(const db::Stmt& st, ServiceColumns& cols) {
    // As with products, the lookup is matched to the statement before any field is read.
    cols.resolve(st);
    rows::RowReader r(st);
    models::Service s;
    s.id = r.integer(cols[kVId]);
    s.code = r.opt_text(cols[kVCode]);
    s.name = r.text(cols[kVName]);
    s.description = r.opt_text(cols[kVDescription]);
    s.default_price = r.real(cols[kVPrice]);
    s.income_account_id = r.opt_integer(cols[kVIncome]);
    s.tax_rate_id = r.opt_integer(cols[kVTaxRate]);
    s.is_taxable = r.int32_is_one(cols[kVTaxable]);
    s.is_active = r.int32_is_one(cols[kVActive]);
    s.created_at = r.opt_text(cols[kVCreated]);
    s.updated_at = r.opt_text(cols[kVUpdated]);
    return r.finish(std::move(s));
}

// The query must select exactly this order: id, sku, name, unit cost, quantity. There is no lookup
// by name here, so swapping the last two columns would go unnoticed, both being reals.
DbResult<ValuationProduct> read_valuation_product_row(const db::Stmt& st) {
    rows::RowReader r(st);
    ValuationProduct v;
    v.id = r.integer(0);
    v.sku = r.opt_text(1);
    v.name = r.text(2);
    v.unit_cost = r.real(3);
    v.quantity = r.real(4);
    return r.finish(std::move(v));
}

DbResult<std::optional<models::Product>> find_product_row(db::Connection& conn, std::int64_t id) {
    // The callback holds this lookup by reference, so it is declared before the query and outlives
    // it.
    ProductColumns cols;
    return conn.query_optional("SELECT * FROM products WHERE id = ?1",
                               rows::with_row_version([&](db::Stmt& st) { return read_product_row(st, cols); }), id);
}

DbResult<std::vector<models::Product>> query_products(db::Connection& conn, const models::ProductFilter& filter) {
    // The always-true condition lets each filter below start with " AND", whichever of them are
    // present.
    rows::BuiltQuery q("SELECT * FROM products WHERE 1=1");
    if (filter.search) {
        // One pattern is bound three times, and the numbers returned are written into the clause:
        // with 1, 2 and 3 it reads name LIKE ?1 OR sku LIKE ?2 OR description LIKE ?3. The
        // parentheses keep the ORs from weakening the other filters. A NULL sku or description
        // does not match, but the product can still be found by its name.
        const std::string pattern = rows::contains_pattern(*filter.search);
        const std::string a = std::to_string(q.bind_next(pattern));
        const std::string b = std::to_string(q.bind_next(pattern));
        const std::string c = std::to_string(q.bind_next(pattern));
        q.append(" AND (name LIKE ?" + a + " OR sku LIKE ?" + b + " OR description LIKE ?" + c + ")");
    }
    if (filter.category_id) q.add(" AND category_id = ?", *filter.category_id);
    // An absent flag leaves both kinds in the list, while a present false selects the inactive
    // products.
    if (filter.is_active) q.add(" AND is_active = ?", as_flag(*filter.is_active));
    // False counts the same as absent; it does not ask for well-stocked products. With a reorder
    // point of 5, a tracked product with 5 on hand is listed and one with 6 is not.
    if (filter.low_stock.value_or(false)) q.append(" AND track_inventory = 1 AND quantity_on_hand <= reorder_point");
    // NATURALSORT is not built into SQLite, so it must be registered on the connection or the
    // query fails to prepare. The paging clause has to come after the ordering, both for SQL
    // syntax and so that pages are cut from the sorted list.
    q.append(" ORDER BY name COLLATE NATURALSORT");
    q.append(rows::pagination_clause(filter.page, filter.per_page));
    ProductColumns cols;
    return q.query_all(conn, [&](db::Stmt& st) { return read_product_row(st, cols); });
}

DbResult<std::vector<models::StockAdjustment>> query_stock_adjustments(db::Connection& conn,
                                                                        std::int64_t product_id) {
    StockAdjustmentColumns cols;
    // Sorting happens before the limit, so with 130 movements the oldest 30 are cut. SQLite puts
    // NULLs last in descending order, so movements without an adjusted_at are the first to fall
    // off. The id settles equal times and keeps the order stable.
    return conn.query_all(
        "SELECT id, product_id, adjustment_type, quantity_change, quantity_before, quantity_after, unit_cost, "
        "reference_type, reference_id, notes, adjusted_by, adjusted_at FROM stock_adjustments "
        "WHERE product_id = ?1 ORDER BY adjusted_at DESC, id DESC LIMIT 100",
        [&](db::Stmt& st) { return read_stock_adjustment_row(st, cols); }, product_id);
}

DbResult<std::optional<models::Service>> find_service_row(db::Connection& conn, std::int64_t id) {
    ServiceColumns cols;
    // Reads through with_row_version, as the product lookup by id does; the lookup by code below
    // uses the plain row reader.
    return conn.query_optional(
        "SELECT * FROM services WHERE id = ?1",
        rows::with_row_version([&](db::Stmt& st) { return read_service_record_row(st, cols); }), id);
}

DbResult<std::optional<models::Service>> find_service_row_by_code(db::Connection& conn, std::string_view code) {
    ServiceColumns cols;
    // A service whose code is NULL can never be found this way, since comparing NULL with = is not
    // true in SQL.
    return conn.query_optional(
        "SELECT * FROM services WHERE code = ?1", [&](db::Stmt& st) { return read_service_record_row(st, cols); },
        code);
}

}  // namespace qv::repo
