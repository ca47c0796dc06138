// Loading a purchase order from a real migrated company file: found with its
// lines in order and their product names, not found, and a damaged file.
#include <gtest/gtest.h>

#include <string>

#include "repositories/purchases/purchase_order_rows.hpp"
#include "support/company_file.hpp"

namespace qv::repo {
namespace {

// Each test gets its own fixture object, and so its own file filled anew by SetUp; rows deleted or
// changed in one test do not reach the other.
class PurchaseOrderLoad : public ::testing::Test {
protected:
    void SetUp() override {
        file.exec(
            "INSERT INTO vendors (id, company_name) VALUES (1, 'Acme Supply'), (2, 'Gone Vendor');"
            "INSERT INTO products (id, name) VALUES (7, 'Widget'), (8, 'Bolt');"
            "INSERT INTO purchase_orders (id, po_number, vendor_id, order_date, status, subtotal, tax_amount, total) "
            "VALUES (1, 'PO-0001', 1, '2026-03-01', 'SENT', 30, 0, 30), "
            "(2, 'PO-0002', 2, '2026-03-02', 'draft', 0, 0, 0);"
            "INSERT INTO purchase_order_line_items (id, purchase_order_id, product_id, description, quantity, "
            "unit_price, received_quantity, billed_quantity, line_total, line_order, attributes) VALUES "
            "(10, 1, 8, 'second', 1, 10, 0, NULL, 10, 1, NULL), "
            "(11, 1, 7, 'first', 2, 5, 1, 1, 10, 0, '[{\"label\":\"Size\",\"value\":\"L\"}]'), "
            "(12, 1, NULL, 'third', 1, 10, 0, 0, 10, 2, 'not json');");
        // Order 2 still refers to this vendor, so the delete leaves an order whose vendor row is
        // missing.
        file.exec_unchecked("DELETE FROM vendors WHERE id = 2");
    }
    test::CompanyFile file;
};

TEST_F(PurchaseOrderLoad, FoundNotFoundAndDamaged) {
    // An empty error text marks a case that must load; the loop tells the two kinds apart by the
    // text's first character.
    struct PoLoadCase {
        std::int64_t id;
        const char* error;  // empty: loads
    };
    const PoLoadCase cases[] = {
        {1, ""},
        {99, "Not found: Purchase order 99 not found"},
        {2, "Not found: Purchase order 2 not found"},  // its vendor row is gone
    };
    for (const auto& c : cases) {
        auto po = load_purchase_order(file.conn(), c.id);
        if (*c.error) {
            ASSERT_FALSE(po) << c.id;
            EXPECT_EQ(format_app_error(po.error()), c.error);
        } else {
            ASSERT_TRUE(po) << po.error().message();
            EXPECT_EQ(po->vendor_name, "Acme Supply");
            // The status is stored as 'SENT' in capitals and must still map to the enum value.
            EXPECT_EQ(po->status, models::PurchaseOrderStatus::Sent);
        }
    }
    auto damaged = file.damaged_copy();
    auto po = load_purchase_order(*damaged, 1);
    ASSERT_FALSE(po);
    // Failing to read the file must stay distinct from a missing order, or a caller would take
    // damage for an order that was never there.
    EXPECT_NE(po.error().kind(), AppError::Kind::NotFound) << po.error().message();
}

TEST_F(PurchaseOrderLoad, LinesInOrderWithProductNames) {
    file.exec_unchecked("DELETE FROM products WHERE id = 8");
    auto po = load_purchase_order(file.conn(), 1);
    ASSERT_TRUE(po) << po.error().message();
    // The loop below indexes three lines, so a wrong count has to stop the test here.
    ASSERT_EQ(po->line_items.size(), 3u);
    struct PoLineWant {
        const char* description;
        std::optional<std::int64_t> product_id;
        std::optional<std::string> product_name;
        double billed;
        std::size_t attributes;
    };
    // Rows follow line_order 0, 1, 2, which are line ids 11, 10, 12. The NULL billed quantity of
    // 'second' reads as 0, and the unreadable attributes of 'third' give an empty list, not an
    // error.
    const PoLineWant want[] = {
        {"first", 7, "Widget", 1, 1},
        {"second", 8, std::nullopt, 0, 0},  // product deleted: id kept, no name
        {"third", std::nullopt, std::nullopt, 0, 0},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& l = po->line_items[i];
        EXPECT_EQ(l.description, want[i].description) << i;
        EXPECT_EQ(l.product_id, want[i].product_id) << i;
        EXPECT_EQ(l.product_name, want[i].product_name) << i;
        EXPECT_EQ(l.billed_quantity, want[i].billed) << i;
        EXPECT_EQ(l.attributes.size(), want[i].attributes) << i;
    }
    // A NULL received quantity is no loadable line: a database error, not not-found.
    file.exec("UPDATE purchase_order_line_items SET received_quantity = NULL WHERE id = 12");
    // One bad line fails the whole order; it is not dropped to return the other two. A NULL billed
    // quantity, by contrast, loaded as 0 above.
    auto bad = load_purchase_order(file.conn(), 1);
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().kind(), AppError::Kind::NotFound);
}

}  // namespace
}  // namespace qv::repo
