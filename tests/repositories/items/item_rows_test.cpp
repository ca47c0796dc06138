// Product, stock movement and service rows read by column name from a real
// company file, and the product list's conditions, order and paging.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_error.hpp"
#include "models/items/product.hpp"
#include "repositories/items/item_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "support/company_file.hpp"

namespace qv::repo {
namespace {

// Reduces a list to its names, so that one comparison checks both which products came back and in
// what order.
std::vector<std::string> names(const std::vector<models::Product>& ps) {
    std::vector<std::string> out;
    for (const auto& p : ps) out.push_back(p.name);
    return out;
}

// query_products returns the SQLite error itself, so it is converted here to the application's
// wording. A list that reads without error gives "(read)", which then shows up in the failed
// comparison.
std::string list_error(test::CompanyFile& file) {
    auto r = query_products(file.conn(), {});
    return r ? std::string("(read)") : format_app_error(AppError::from_sqlite(r.error()));
}

TEST(ProductRows, FlagsAreTrueOnlyForOneAndIntegersReadAsReals) {
    test::CompanyFile file;
    // The values 2 and -1 would both count as true in a plain non-zero test. The prices and the
    // quantity of "Two" are written as whole numbers but are expected back as doubles, and
    // unit_of_measure is left to the table's default.
    file.exec("INSERT INTO products (name, unit_price, cost_price, track_inventory, is_taxable, is_service, is_active, "
              "quantity_on_hand) VALUES ('Two', 10, 4, 2, -1, 1, 1, 7), ('Plain', 1.5, 0.5, 1, 1, 0, 0, 0)");
    auto all = query_products(file.conn(), {});
    ASSERT_TRUE(all) << all.error().message;
    ASSERT_EQ(all->size(), 2u);
    const auto& two = all->back();  // "Plain" sorts first
    EXPECT_EQ(two.name, "Two");
    EXPECT_FALSE(two.track_inventory);  // 2
    EXPECT_FALSE(two.is_taxable);       // -1
    EXPECT_TRUE(two.is_service);
    EXPECT_EQ(two.unit_price, 10.0);
    EXPECT_EQ(two.quantity_on_hand, 7.0);
    EXPECT_EQ(two.unit_of_measure, "each");
    EXPECT_FALSE(all->front().is_active);
}

TEST(ProductRows, OneUnreadableProductFailsTheWholeList) {
    test::CompanyFile file;
    // The good row does not rescue the list: the error is returned instead of a list that is
    // silently one product short.
    file.exec("INSERT INTO products (name) VALUES ('Fine'), ('Broken')");
    file.exec("UPDATE products SET unit_of_measure = NULL WHERE name = 'Broken'");
    EXPECT_EQ(list_error(file), "Database error: Invalid column type Null at index: 11, name: unit_of_measure");
    // The first column is repaired in the same statement that breaks the other, so this error can
    // come only from cost_price.
    file.exec("UPDATE products SET unit_of_measure = 'box', cost_price = NULL WHERE name = 'Broken'");
    EXPECT_EQ(list_error(file), "Database error: Invalid column type Null at index: 6, name: cost_price");
}

TEST(ProductRows, ListConditionsOrderAndPaging) {
    test::CompanyFile file;
    file.exec("INSERT INTO products (name, sku, track_inventory, quantity_on_hand, reorder_point, is_active) VALUES "
              "('Item 10', NULL, 1, 5, 5, 1), ('Item 2', 'AB-1', 1, 9, 5, 1), ('Gadget', NULL, 0, -4, 0, 0)");
    auto all = query_products(file.conn(), {});
    ASSERT_TRUE(all);
    // Digits are compared as numbers, so 2 comes before 10. Plain text order would put "Item 10"
    // first.
    EXPECT_EQ(names(*all), (std::vector<std::string>{"Gadget", "Item 2", "Item 10"}));

    models::ProductFilter f;
    f.search = "ab";  // the SKU, ASCII case ignored
    EXPECT_EQ(names(*query_products(file.conn(), f)), (std::vector<std::string>{"Item 2"}));
    f.search = "";  // still a condition, matching every name
    EXPECT_EQ(query_products(file.conn(), f)->size(), 3u);

    models::ProductFilter low;
    low.low_stock = true;  // tracked and at or below the point; the untracked -4 never
    // Item 10 has 5 on hand and a reorder point of 5, so equality counts as low. Item 2, with 9
    // against 5, does not.
    EXPECT_EQ(names(*query_products(file.conn(), low)), (std::vector<std::string>{"Item 10"}));
    // False means no condition here, unlike is_active below, where false selects the inactive
    // products.
    low.low_stock = false;
    EXPECT_EQ(query_products(file.conn(), low)->size(), 3u);

    models::ProductFilter active;
    active.is_active = false;
    EXPECT_EQ(names(*query_products(file.conn(), active)), (std::vector<std::string>{"Gadget"}));

    // Adds P001 to P150 for 153 products in all, enough to fill the second page. The zero padding
    // keeps their order the same whether digits are compared as text or as numbers.
    file.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150) "
              "INSERT INTO products (name) SELECT printf('P%03d', i) FROM n");
    models::ProductFilter page;
    page.page = 2;  // 50 a page when only the page is given
    auto second = query_products(file.conn(), page);
    ASSERT_EQ(second->size(), 50u);
    EXPECT_EQ(second->front().name, "P048");  // after Gadget, Item 2, Item 10 and P001..P047
    models::ProductFilter tiny;
    // A page size of 0 is raised to 1, so the query returns one product instead of none or all of
    // them.
    tiny.per_page = 0;
    ASSERT_EQ(query_products(file.conn(), tiny)->size(), 1u);
}

TEST(StockRows, NewestHundredAndTheReadingRules) {
    test::CompanyFile file;
    file.exec("INSERT INTO products (id, name) VALUES (1, 'Widget')");
    // All 150 movements carry the same time, so only the order of insertion can tell them apart.
    // The last one alone has no unit cost, which makes it easy to recognise at the front.
    file.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150) "
              "INSERT INTO stock_adjustments (product_id, adjustment_type, quantity_change, quantity_before, "
              "quantity_after, unit_cost, adjusted_at) SELECT 1, 'manual', 1, i - 1, i, "
              "CASE WHEN i = 150 THEN NULL ELSE 2 END, '2026-01-01 10:00:00' FROM n");
    auto rows = query_stock_adjustments(file.conn(), 1);
    ASSERT_TRUE(rows) << rows.error().message;
    ASSERT_EQ(rows->size(), 100u);
    EXPECT_EQ(rows->front().quantity_after, 150.0);  // same second: the later row first
    EXPECT_FALSE(rows->front().unit_cost);
    EXPECT_EQ((*rows)[1].unit_cost, std::optional<double>(2.0));
    // The hundred newest run from 150 down to 51, and the 50 oldest are left out.
    EXPECT_EQ(rows->back().quantity_after, 51.0);
    EXPECT_TRUE(query_stock_adjustments(file.conn(), 99)->empty());

    // A NULL quantity_before (the table refuses one; a shadowing temp table
    // stands in for a damaged file) fails the whole history.
    file.exec("CREATE TEMP TABLE stock_adjustments AS SELECT * FROM main.stock_adjustments;"
              "UPDATE temp.stock_adjustments SET quantity_before = NULL WHERE id = 120");
    // SQLite looks up an unqualified table name among the temp tables first, so the query reads
    // the altered copy. Row 120 lies within the newest hundred (51 to 150). A NULL in an older row
    // would not be read and would go unnoticed.
    auto bad = query_stock_adjustments(file.conn(), 1);
    ASSERT_FALSE(bad);
    EXPECT_EQ(format_app_error(AppError::from_sqlite(bad.error())),
              "Database error: Invalid column type Null at index: 4, name: quantity_before");
    // Until it is dropped, the temp table hides the real one from this connection.
    file.exec("DROP TABLE temp.stock_adjustments");
}

TEST(ServiceRows, ByIdAndByExactCode) {
    test::CompanyFile file;
    file.exec("INSERT INTO services (id, code, name, default_price, is_taxable) VALUES (4, 'SVC-AB', 'Design', 80, 0)");
    auto s = find_service_row(file.conn(), 4);
    // The outer result tells whether the query worked and the inner optional whether a row was
    // found, so both are checked before the row is used.
    ASSERT_TRUE(s && *s);
    EXPECT_EQ((*s)->code, std::optional<std::string>("SVC-AB"));
    EXPECT_EQ((*s)->default_price, 80.0);
    EXPECT_FALSE((*s)->is_taxable);
    EXPECT_TRUE((*s)->is_active);
    EXPECT_TRUE(*find_service_row_by_code(file.conn(), "SVC-AB"));
    // The code must match in case too, unlike the product search, where "ab" finds "AB-1". No
    // match is a successful read with an empty optional, as is the unknown id below.
    EXPECT_FALSE(*find_service_row_by_code(file.conn(), "svc-ab"));
    EXPECT_FALSE(*find_service_row(file.conn(), 5));
}

}  // namespace
}  // namespace qv::repo
