// Rows of the item lists and of stock: products and services read by column
// name (so "SELECT *" keeps working when the tables grow), stock movements,
// and the products of the inventory valuation. Functions run on the caller's
// connection (lock held by the caller); a failing row ends its whole query.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/items/product.hpp"
#include "models/items/service.hpp"
#include "repositories/rows/column.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// Product columns by name (`SELECT * FROM products ...`).
class ProductColumns : public rows::ColumnLookup {
public:
    ProductColumns();
};
// The 22 fields, in the table's column order up to vendor_id (the first
// failing column ends the row): NULL name, unit_of_measure, unit_price,
// cost_price or quantities fail; integers read as reals; the four flags are
// true only for exactly 1 (2 and -1 read false, NULL fails).
DbResult<models::Product> read_product_row(const db::Stmt& st, ProductColumns& cols);

// stock_adjustments columns by name.
class StockAdjustmentColumns : public rows::ColumnLookup {
public:
    StockAdjustmentColumns();
};
// The twelve columns as stored: a NULL unit_cost reads absent; a NULL
// adjustment_type or quantity fails the row.
DbResult<models::StockAdjustment> read_stock_adjustment_row(const db::Stmt& st, StockAdjustmentColumns& cols);

// Service columns by name (`SELECT * FROM services ...`).
class ServiceColumns : public rows::ColumnLookup {
public:
    ServiceColumns();
};
// The 11 fields; NULL name or default_price fail; flags true only for 1.
DbResult<models::Service> read_service_record_row(const db::Stmt& st, ServiceColumns& cols);

// One product of the inventory valuation, from (id, sku, name, unit cost,
// quantity on the day), by position.
struct ValuationProduct {
    std::int64_t id = 0;
    std::optional<std::string> sku;
    std::string name;
    double unit_cost = 0.0;
    double quantity = 0.0;
};
DbResult<ValuationProduct> read_valuation_product_row(const db::Stmt& st);

// The product of `id`, none when no row has it.
DbResult<std::optional<models::Product>> find_product_row(db::Connection& conn, std::int64_t id);

// The filtered product list: "SELECT * FROM products WHERE 1=1" and, in this
// order, the search over name, SKU and description (three parameters, one per
// column, the text between "%" signs, its own "%" and "_" acting as
// wildcards), category, active flag (0 or 1), low stock (tracked and at or
// below the reorder point); by name under NATURALSORT; then the paging clause.
DbResult<std::vector<models::Product>> query_products(db::Connection& conn, const models::ProductFilter& filter);

// The newest 100 movements of the product, newest first (ties of one second
// by id, newest first). Empty for an unknown product.
DbResult<std::vector<models::StockAdjustment>> query_stock_adjustments(db::Connection& conn,
                                                                        std::int64_t product_id);

// The service of `id`, or of exactly `code` (case and blanks count); none
// when no row has it.
DbResult<std::optional<models::Service>> find_service_row(db::Connection& conn, std::int64_t id);
DbResult<std::optional<models::Service>> find_service_row_by_code(db::Connection& conn, std::string_view code);

}  // namespace qv::repo
