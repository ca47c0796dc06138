// Reading one purchase order with its lines. Runs on the caller's connection
// (the caller holds the connection lock and may be inside a transaction).
#pragma once

#include <cstdint>

#include "app_error.hpp"
#include "models/purchases/purchase_order.hpp"

namespace qv::db {
class Connection;
}  // namespace qv::db

namespace qv::repo {

// The order with its vendor's company name and its lines (each with its
// product's current name, none when the line has no product or the product
// row is gone; attributes by parse_line_attributes; NULL billed_quantity
// reads 0), in line_order, then id. The status by parse_purchase_order_status.
// No row, or no vendor row (inner join): NotFound "Purchase order {id} not
// found"; an unreadable column or a database failure, in the header or in a
// line, stays a database error. No partial order is returned.
Result<models::PurchaseOrder> load_purchase_order(db::Connection& conn, std::int64_t id);

}  // namespace qv::repo
