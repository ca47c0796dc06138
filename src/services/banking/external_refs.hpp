// The outside identifier that records brought in through the Web Connector
// keep in their `external_ref` column. Within one table no two rows carry
// the same identifier (a unique index per table); rows without one are many.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct PurchaseOrder;
}

namespace qv::banking {

// True for the eight tables that carry external_ref: invoices, sales_orders,
// purchase_orders, bills, journal_entries, customer_credits, vendor_credits
// and payments.
bool carries_external_ref(std::string_view table);

// Stores `ref` unchanged on row `id` of `table`. A table outside the eight
// is refused (Validation "Unknown table for an outside reference: {table}")
// before any SQL is built; an id naming no row changes nothing; an
// identifier another row of the table carries fails on the unique index
// (database error).
Status set_external_ref(db::Database& db, std::string_view table, std::int64_t id, std::string_view ref);

// Stores a purchase order with its lines and, when `ref` is given, its
// identifier, in one transaction (joining a caller's): a failure of either
// leaves no order. Gives the new id.
Result<std::int64_t> insert_purchase_order_with_ref(db::Database& db, const models::PurchaseOrder& order,
                                                    const std::optional<std::string>& ref);

}  // namespace qv::banking
