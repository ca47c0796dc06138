/*
 * Writes outside identifiers onto records of a fixed set of tables. set_external_ref tests the
 * table name against that set and then updates one row; insert_purchase_order_with_ref stores an
 * order and calls it in the same transaction, so an identifier that is refused takes the order
 * with it.
 */
#include "services/banking/external_refs.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "models/purchases/purchase_order.hpp"
#include "repositories/rows/collect.hpp"
#include "services/purchases/purchase_orders.hpp"

namespace qv::banking {

namespace {

constexpr std::array<std::string_view, 8> kExternalRefTables = {
    "invoices", "sales_orders", "purchase_orders", "bills", "journal_entries", "customer_credits", "vendor_credits",
    "payments"};

}  // namespace

bool carries_external_ref(std::string_view table) {
    return std::find(kExternalRefTables.begin(), kExternalRefTables.end(), table) != kExternalRefTables.end();
}

Status set_external_ref(db::Database& db, std::string_view table, std::int64_t id, std::string_view ref) {
    if (!carries_external_ref(table))
        return fail(AppError::validation(fmt::format("Unknown table for an outside reference: {}", table)));
    // A table name can't be a bound parameter, so it is formatted into the statement; the check
    // above must stay ahead of this line. The identifier and the id are bound.
    const auto sql = fmt::format("UPDATE {} SET external_ref = ?1 WHERE id = ?2", table);
    auto g = db::lock_connection(db);
    return rows::written(g.conn().execute(sql, ref, id));
}

Result<std::int64_t> insert_purchase_order_with_ref(db::Database& db, const models::PurchaseOrder& order,
                                                    const std::optional<std::string>& ref) {
    return db::with_transaction(db, [&]() -> Result<std::int64_t> {
        auto id = purchases::insert_purchase_order(db, order);
        if (!id) return id;
        if (ref) {
            if (auto r = set_external_ref(db, "purchase_orders", *id, *ref); !r) return fail(r.error());
        }
        return id;
    });
}

}  // namespace qv::banking
