// Receiving goods against purchase orders: quantities checked per line before
// anything is written, the order's status, stock, and the receipt list.
#include <gtest/gtest.h>

#include <string>

#include "models/purchases/purchase_order_requests.hpp"
#include "services/purchases/purchase_order_receiving.hpp"
#include "services/purchases/purchase_orders.hpp"
#include "support/purchase_orders_company.hpp"

namespace qv {
namespace {

using models::PurchaseOrderStatus;
using test::PurchaseOrdersCompany;

// Works on an order with two kinds of line: 10 widgets tied to product 7, which moves stock, and 3
// of labour with no product, which does not. The helpers look up ids and status in the store on
// each call, so they show what the last receipt left.
class PoReceiving : public ::testing::Test {
protected:
    PurchaseOrdersCompany co;
    std::int64_t vendor = co.vendor("Acme");
    std::int64_t order = 0;

    void SetUp() override {
        // Starts at 2 and not 0, so that a receipt that adds to the stock can be told from one
        // that overwrites it.
        co.exec("INSERT INTO products (id, name, quantity_on_hand, track_inventory) VALUES (7, 'Widget', 2, 1)");
        order = co.order(co.order_record(vendor, "PO-0001",
                                         {PurchaseOrdersCompany::po_line("Widgets", 10, 3, 7),
                                          PurchaseOrdersCompany::po_line("Labour", 3, 50)}));
    }

    models::ReceiveItemsRequest request(std::vector<models::ReceiveItemEntry> items, std::string date = "2026-03-05") {
        models::ReceiveItemsRequest r;
        r.purchase_order_id = order;
        r.receipt_date = std::move(date);
        r.items = std::move(items);
        return r;
    }
    std::int64_t widgets() { return co.line_id(order, 0); }
    std::int64_t labour() { return co.line_id(order, 1); }
    PurchaseOrderStatus status() { return co.stored_order(order).status; }

    // Runs the request itself, so the snapshot is sure to be taken before it. Both the exact
    // message and the untouched store are checked.
    void expect_refused(const models::ReceiveItemsRequest& r, const std::string& message) {
        const auto before = co.snapshot();
        auto id = purchases::receive_purchase_order_items_tx(co.db(), r);
        ASSERT_FALSE(id);
        EXPECT_EQ(format_app_error(id.error()), message);
        EXPECT_EQ(co.snapshot(), before);
    }
};

TEST_F(PoReceiving, PartialThenOverReceiptRefusedThenReceived) {
    // 4 of 10 leaves 6, the number the next two refusals quote.
    ASSERT_TRUE(purchases::receive_purchase_order_items_tx(co.db(), request({{widgets(), 4}})));
    EXPECT_EQ(status(), PurchaseOrderStatus::Partial);
    expect_refused(request({{widgets(), 7}}),
                   "Validation error: Cannot receive 7 items. Only 6 remaining to receive.");
    // Two items of one line count together.
    expect_refused(request({{widgets(), 4}, {widgets(), 3}}),
                   "Validation error: Cannot receive 7 items. Only 6 remaining to receive.");
    // The order turns Received when both lines are full: 4 + 6 = 10 widgets and 3 of 3 labour.
    // Filling the widgets alone would leave it Partial.
    ASSERT_TRUE(purchases::receive_purchase_order_items_tx(co.db(), request({{widgets(), 6}, {labour(), 3}})));
    EXPECT_EQ(status(), PurchaseOrderStatus::Received);
    EXPECT_EQ(co.stored_order(order).line_items[0].received_quantity, 10);
}

TEST_F(PoReceiving, ComparesExactlyAndRefusesLinesOfOtherOrders) {
    // Quantities may be fractions: 3 - 0.5 leaves 2.5, and the limit is not rounded up to let 3
    // through.
    ASSERT_TRUE(purchases::receive_purchase_order_items_tx(co.db(), request({{labour(), 0.5}})));
    expect_refused(request({{labour(), 3}}), "Validation error: Cannot receive 3 items. Only 2.5 remaining to receive.");
    const auto other = co.order(co.order_record(vendor, "PO-0002", {PurchaseOrdersCompany::po_line("Else", 5, 1)}));
    // This id exists but belongs to PO-0002, so it is refused as a line of another order. The next
    // id exists nowhere, so the lookup itself fails and a database error comes back.
    expect_refused(request({{co.line_id(other, 0), 1}}), "Validation error: That line is not on this purchase order");
    expect_refused(request({{999999, 1}}), "Database error: Query returned no rows");
}

TEST_F(PoReceiving, ProductLinesBringStockInAndOthersDoNot) {
    ASSERT_TRUE(purchases::receive_purchase_order_items_tx(co.db(), request({{widgets(), 4}, {labour(), 1}})));
    // 2 at the start plus the 4 received. The text form shows that the column holds a real number.
    EXPECT_EQ(co.scalar_text("SELECT quantity_on_hand FROM products WHERE id = 7"), "6.0");
    // The stock movement refers to the purchase order and not to the receipt, so anything that
    // traces stock has to look it up by the order's id.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM stock_adjustments WHERE product_id = 7 AND adjustment_type = "
                            "'purchase' AND reference_type = 'purchase_order' AND reference_id = " +
                            std::to_string(order) + " AND quantity_change = 4"),
              1);
    // The labour line was received in the same request but has no product, so it leaves no stock
    // movement.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM stock_adjustments"), 1);
}

TEST_F(PoReceiving, ZeroItemsStillMakeAReceiptAndCancelledOrdersReopen) {
    // A quantity of 0 is accepted: the receipt row is written, but no item row goes with it.
    auto id = purchases::receive_purchase_order_items_tx(co.db(), request({{widgets(), 0}}));
    ASSERT_TRUE(id);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM purchase_order_receipt_items"), 0);
    EXPECT_EQ(status(), PurchaseOrderStatus::Sent);  // nothing received yet: unchanged

    // The status is worked out again from the quantities after a receipt, so 1 of 3 labour turns a
    // cancelled order into Partial.
    ASSERT_TRUE(purchases::set_purchase_order_status(co.db(), order, PurchaseOrderStatus::Cancelled));
    ASSERT_TRUE(purchases::receive_purchase_order_items_tx(co.db(), request({{labour(), 1}})));
    EXPECT_EQ(status(), PurchaseOrderStatus::Partial);

    // An order without lines has nothing outstanding, so even an empty receipt makes it Received.
    // The order above has lines still to come and kept its status.
    const auto empty = co.order(co.order_record(vendor, "PO-0003", {}));
    models::ReceiveItemsRequest none;
    none.purchase_order_id = empty;
    none.receipt_date = "2026-03-05";
    ASSERT_TRUE(purchases::receive_purchase_order_items_tx(co.db(), none));
    EXPECT_EQ(co.stored_order(empty).status, PurchaseOrderStatus::Received);
}

TEST_F(PoReceiving, ReceiptsListLatestFirstWithLineDescriptions) {
    ASSERT_TRUE(purchases::receive_purchase_order_items_tx(co.db(), request({{widgets(), 1}}, "2026-03-02")));
    // Labour is named first although it is the second line of the order, so the checks below show
    // that items come back in the order of the request.
    ASSERT_TRUE(purchases::receive_purchase_order_items_tx(co.db(), request({{labour(), 1}, {widgets(), 2}}, "2026-03-09")));
    auto list = purchases::list_receipts_for_purchase_order(co.db(), order);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].receipt_date, "2026-03-09");
    ASSERT_EQ((*list)[0].items.size(), 2u);
    EXPECT_EQ((*list)[0].items[0].description, "Labour");
    EXPECT_EQ((*list)[0].items[1].quantity_received, 2);
    // These goods came in without a bill, so the optional bill id is empty.
    EXPECT_FALSE((*list)[0].bill_id);
    // An order id that does not exist gives an empty list, not an error.
    EXPECT_TRUE(purchases::list_receipts_for_purchase_order(co.db(), 424242)->empty());
}

}  // namespace
}  // namespace qv
