// Stock: the one operation through which every document (invoices, sales
// receipts, credits, purchase-order receipts, bills, imports) and the manual
// adjustment move a product's quantity on hand, and the stock history.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct Product;
struct StockAdjustment;
}  // namespace qv::models

namespace qv::items {

// Moves the stock of one product by `quantity_change` (signed, positive
// brings stock in; no rounding, no lower limit) and records the movement:
// reads quantity_on_hand and track_inventory; an unknown product is the
// database error "Query returned no rows"; a product whose flag is not 1 is
// left alone (nothing written, none returned); otherwise sets the quantity to
// before + change (updated_at now) and inserts one stock_adjustments row
// (type, change, before, after, reference type and id, notes; unit_cost and
// adjusted_by NULL, adjusted_at now). Gives the history row's id.
//
// The read, the update and the insert run in one with_transaction: inside a
// caller's transaction (a document's save) they join it, so the document and
// its stock roll back together; alone, a failed insert undoes the update, so
// no quantity is ever left that the history does not explain.
Result<std::optional<std::int64_t>> adjust_product_stock(db::Database& db, std::int64_t product_id,
                                                         std::string_view adjustment_type, double quantity_change,
                                                         const std::optional<std::string>& reference_type,
                                                         std::optional<std::int64_t> reference_id,
                                                         const std::optional<std::string>& notes);

// The product's newest 100 movements, newest first; empty for an unknown id.
Result<std::vector<models::StockAdjustment>> list_stock_adjustments(db::Database& db, std::int64_t product_id);

// adjust_stock: in one transaction the movement (reference "manual", no
// reference id), its audit row (table "stock_adjustments", record id = the
// product id, values {"adjustment_type","product_id","quantity_change"}) when
// a history row was written (an untracked product changes nothing and is not
// audited), and the product read back.
Result<models::Product> adjust_stock_by_hand(db::Database& db, std::int64_t product_id, double quantity_change,
                                             std::string_view adjustment_type,
                                             const std::optional<std::string>& notes);

}  // namespace qv::items
