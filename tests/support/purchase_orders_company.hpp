// The purchases company with purchase orders one call away: an order of
// given lines for a vendor, its stored state, and a fingerprint of every
// table with every account balance for "a refusal changed nothing" checks.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "models/purchases/purchase_order.hpp"
#include "services/purchases/purchase_orders.hpp"
#include "support/purchases_company.hpp"
#include "support/table_digest.hpp"

namespace qv::test {

class PurchaseOrdersCompany : public PurchasesCompany {
public:
    static models::PurchaseOrderLineItem po_line(std::string description, double quantity, double price,
                                                 std::optional<std::int64_t> product = std::nullopt) {
        models::PurchaseOrderLineItem l;
        l.description = std::move(description);
        l.quantity = quantity;
        l.unit_price = price;
        l.line_total = quantity * price;
        l.product_id = product;
        return l;
    }

    models::PurchaseOrder order_record(std::int64_t vendor_id, std::string number,
                                       std::vector<models::PurchaseOrderLineItem> lines, double tax = 0.0,
                                       std::string date = "2026-03-01") {
        models::PurchaseOrder o;
        o.po_number = std::move(number);
        o.vendor_id = vendor_id;
        o.order_date = std::move(date);
        o.status = models::PurchaseOrderStatus::Sent;
        double sum = 0.0;
        for (const auto& l : lines) sum += l.line_total;
        o.subtotal = sum;
        o.tax_amount = tax;
        o.total = sum + tax;
        o.line_items = std::move(lines);
        return o;
    }

    // Stores the order and gives its id (0 on failure, which fails the test).
    std::int64_t order(const models::PurchaseOrder& o) {
        auto id = purchases::insert_purchase_order(db(), o);
        EXPECT_TRUE(id) << (id ? "" : id.error().message());
        return id ? *id : 0;
    }

    models::PurchaseOrder stored_order(std::int64_t id) {
        auto o = purchases::load_purchase_order(db(), id);
        EXPECT_TRUE(o) << (o ? "" : o.error().message());
        return o ? *o : models::PurchaseOrder{};
    }

    std::int64_t line_id(std::int64_t order_id, std::size_t position) {
        return stored_order(order_id).line_items.at(position).id.value_or(0);
    }

    // Every table's content and every account's balance.
    std::pair<std::uint64_t, std::map<std::int64_t, double>> snapshot() { return {table_digest(db()), balances()}; }
};

}  // namespace qv::test
