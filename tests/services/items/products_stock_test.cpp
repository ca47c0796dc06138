// Products and their stock on a real company file: the checks, the store
// operations and their failures, and every way stock moves.
#include <gtest/gtest.h>

#include <string>

#include "app_error.hpp"
#include "models/items/product.hpp"
#include "services/items/products.hpp"
#include "services/items/stock.hpp"
#include "support/company_file.hpp"

namespace qv::items {
namespace {

// Gives a NULL and a failed query their own odd values, -999 and -1e300, so neither can pass for a
// real count or quantity. A broken statement thus fails the comparison instead of reading as 0.
double scalar(test::CompanyFile& f, const std::string& sql) {
    auto r = f.conn().query_row(sql, [](db::Stmt& s) { return s.is_null(0) ? -999.0 : s.get_double(0); });
    return r ? *r : -1e300;
}

// Sets only the name and leaves the other fields at the model's defaults, so a test states just
// what it depends on.
models::Product named(std::string name) {
    models::Product p;
    p.name = std::move(name);
    return p;
}

TEST(ProductChecks, FirstBrokenRuleInOrder) {
    // Each row gives the one message expected, even when several rules are broken. The first row
    // breaks the name, unit price and cost price rules and must report the name.
    struct Case {
        const char* name;
        double unit_price;
        double cost_price;
        std::optional<std::string> sku;
        const char* message;  // "" passes
    };
    const std::string e_acute = "\xC3\xA9", euro = "\xE2\x82\xAC";
    // Repeats a multi-byte character, which std::string's own fill constructor can't do because it
    // repeats a single byte.
    auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // The SKU limit counts characters, not bytes: 50 accented letters take 100 bytes and pass, and
    // the 51st is refused. Prices of exactly 0 are allowed.
    const Case cases[] = {
        {"   ", -1, -1, std::nullopt, "Validation error: Product name cannot be empty"},
        {"W", -0.01, -1, std::nullopt, "Validation error: Unit price cannot be negative"},
        {"W", 0, -0.01, std::nullopt, "Validation error: Cost price cannot be negative"},
        {"W", 0, 0, std::string(50, 'A'), ""},
        {"W", 0, 0, std::string(51, 'A'), "Validation error: SKU cannot exceed 50 characters"},
        {"W", 0, 0, times(e_acute, 50), ""},
        {"W", 0, 0, times(e_acute, 51), "Validation error: SKU cannot exceed 50 characters"},
        {"W", 0, 0, times(euro, 17), ""},  // 51 bytes, 17 characters
    };
    for (const Case& c : cases) {
        models::Product p = named(c.name);
        p.unit_price = c.unit_price;
        p.cost_price = c.cost_price;
        p.sku = c.sku;
        EXPECT_EQ(validate_product(p).value_or(""), c.message) << c.name << " " << c.sku.value_or("-");
    }
}

TEST(ProductStore, InsertLoadAndSku) {
    test::CompanyFile file;
    models::Product p = named("Widget");
    p.sku = "AB-1";
    auto id = insert_product(file.database(), p);
    ASSERT_TRUE(id) << format_app_error(id.error());
    // The lookup is exact about case, so "ab-1" does not find "AB-1".
    EXPECT_EQ(find_product_id_by_sku(file.database(), "AB-1"), std::optional<std::int64_t>(*id));
    EXPECT_FALSE(find_product_id_by_sku(file.database(), "ab-1"));

    auto dup = insert_product(file.database(), p);
    ASSERT_FALSE(dup);
    EXPECT_EQ(format_app_error(dup.error()), "Database error: UNIQUE constraint failed: products.sku");
    // Two products without a SKU can stand side by side because SQLite's UNIQUE treats NULLs as
    // distinct. Stored as empty text, the second would be refused like the duplicate above.
    EXPECT_TRUE(insert_product(file.database(), named("No SKU 1")));
    EXPECT_TRUE(insert_product(file.database(), named("No SKU 2")));

    auto loaded = load_product(file.database(), *id);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->sku, std::optional<std::string>("AB-1"));
    EXPECT_TRUE(loaded->created_at);
    // Three rows: Widget and the two without a SKU. The refused duplicate left nothing behind, and
    // fields that were not set are stored as NULL.
    EXPECT_EQ(scalar(file, "SELECT COUNT(*) FROM products WHERE description IS NULL AND vendor_id IS NULL "
                           "AND row_version = 0"),
              3.0);

    auto missing = load_product(file.database(), 999);
    ASSERT_FALSE(missing);
    EXPECT_EQ(format_app_error(missing.error()), "Not found: Product 999 not found");
    // A NULL price must surface as an error that names the column; reading it as 0 would hide the
    // damaged row.
    file.exec("UPDATE products SET cost_price = NULL WHERE id = " + std::to_string(*id));
    auto broken = load_product(file.database(), *id);
    ASSERT_FALSE(broken);
    EXPECT_EQ(format_app_error(broken.error()), "Database error: Invalid column type Null at index: 6, name: cost_price");
}

TEST(ProductStore, DeleteRefusedWhileHistoryNamesIt) {
    test::CompanyFile file;
    auto used = insert_product(file.database(), named("Used"));
    auto fresh = insert_product(file.database(), named("Fresh"));
    // An estimate line is enough to hold the product. The customer and estimate come first because
    // the line refers to the estimate and the estimate to the customer.
    file.exec("INSERT INTO customers (id, company_name) VALUES (1, 'Acme');"
              "INSERT INTO estimates (id, estimate_number, customer_id, estimate_date) VALUES (1, 'E-1', 1, '2026-01-01');"
              "INSERT INTO estimate_line_items (estimate_id, product_id, description) "
              "VALUES (1, " + std::to_string(*used) + ", 'x')");
    auto refused = delete_product_row(file.database(), *used);
    ASSERT_FALSE(refused);
    EXPECT_EQ(format_app_error(refused.error()),
              "Validation error: This product is in use by estimates, so it can't be deleted. Deactivate it instead.");
    EXPECT_TRUE(delete_product_row(file.database(), *fresh));
    EXPECT_EQ(scalar(file, "SELECT COUNT(*) FROM products"), 1.0);

    // Held only by a bill's line and a vendor credit's line (these once got the sentence for a
    // missing reference): the documents are named, each once.
    auto bought = insert_product(file.database(), named("Bought"));
    // The product goes on two lines of the same bill and one line of a vendor credit. Any account
    // will do for the lines, so the lowest id is taken.
    const std::string pid = std::to_string(*bought);
    file.exec("INSERT INTO vendors (id, company_name) VALUES (1, 'Paper Co');"
              "INSERT INTO bills (id, bill_number, vendor_id, bill_date, due_date) VALUES (1, 'B-1', 1, '2026-01-01', "
              "'2026-01-31');"
              "INSERT INTO bill_line_items (bill_id, account_id, product_id, description) SELECT 1, MIN(id), " + pid +
              ", 'x' FROM accounts UNION ALL SELECT 1, MIN(id), " + pid + ", 'y' FROM accounts;"
              "INSERT INTO vendor_credits (id, credit_number, vendor_id, credit_date) VALUES (1, 'VC-1', 1, "
              "'2026-01-02');"
              "INSERT INTO vendor_credit_lines (credit_id, account_id, product_id, description, quantity, unit_cost, "
              "amount) SELECT 1, MIN(id), " + pid + ", 'z', 1, 1, 1 FROM accounts");
    refused = delete_product_row(file.database(), *bought);
    ASSERT_FALSE(refused);
    EXPECT_EQ(format_app_error(refused.error()),
              "Validation error: This product is in use by bills and vendor credits, so it can't be deleted. "
              "Deactivate it instead.");
    // Used and Bought remain; only Fresh was deleted, and the second refusal removed nothing.
    EXPECT_EQ(scalar(file, "SELECT COUNT(*) FROM products"), 2.0);
}

// One row per movement: tracked or not, before, change, after, and whether a
// history row (and for the manual adjustment an audit row) was written.
TEST(Stock, EveryMovementLeavesItsHistory) {
    // For an untracked product `after` equals `before`: the change is accepted without an error
    // but neither moves stock nor leaves history.
    struct Case {
        bool tracked;
        double before;
        double change;
        const char* type;
        double after;
        bool history;
    };
    // Stock may go below zero, as 10 - 20 = -10 shows, and a change of 0 on a tracked product is
    // still recorded.
    const Case cases[] = {
        {true, 10, 5, "adjustment_add", 15, true},
        {true, 10, -20, "adjustment_remove", -10, true},
        {true, 2, -5, "sale", -3, true},
        {false, 4, -5, "adjustment_remove", 4, false},
        {true, 7, 0, "manual", 7, true},
    };
    // One file serves every row of the table, so the checks filter by product id or compare with a
    // count taken beforehand.
    test::CompanyFile file;
    for (const Case& c : cases) {
        models::Product p = named(c.type);
        p.track_inventory = c.tracked;
        p.quantity_on_hand = c.before;
        auto id = insert_product(file.database(), p);
        ASSERT_TRUE(id);
        const std::string where = " WHERE product_id = " + std::to_string(*id);
        // Taken before the movement, because manual rows earlier in the table have already added
        // audit entries.
        const double audits_before = scalar(file, "SELECT COUNT(*) FROM audit_log");
        // A sale goes through the lower-level call that documents use, which carries the
        // document's type and id. The other rows go through the manual entry point, which hands
        // back the product as it stands after the move.
        if (std::string(c.type) == "sale") {
            auto moved = adjust_product_stock(file.database(), *id, "sale", c.change, std::string("invoice"), 42,
                                              std::nullopt);
            ASSERT_TRUE(moved && *moved);
            EXPECT_EQ(scalar(file, "SELECT reference_id FROM stock_adjustments" + where), 42.0);
            EXPECT_EQ(scalar(file, "SELECT COUNT(*) FROM audit_log"), audits_before) << "documents audit themselves";
        } else {
            auto after = adjust_stock_by_hand(file.database(), *id, c.change, c.type, std::string("count"));
            ASSERT_TRUE(after) << format_app_error(after.error());
            EXPECT_EQ(after->quantity_on_hand, c.after) << c.type;
            // The audit row's record_id is the product's id, although its table_name is
            // stock_adjustments.
            EXPECT_EQ(scalar(file, "SELECT COUNT(*) FROM audit_log WHERE table_name = 'stock_adjustments' AND "
                                   "record_id = " + std::to_string(*id)),
                      c.history ? 1.0 : 0.0)
                << c.type;
        }
        EXPECT_EQ(scalar(file, "SELECT quantity_on_hand FROM products WHERE id = " + std::to_string(*id)), c.after);
        EXPECT_EQ(scalar(file, "SELECT COUNT(*) FROM stock_adjustments" + where), c.history ? 1.0 : 0.0) << c.type;
        // The quantities on both sides of the move are stored with it, so the history can be
        // followed without adding up changes.
        if (c.history) {
            EXPECT_EQ(scalar(file, "SELECT quantity_before FROM stock_adjustments" + where), c.before);
            EXPECT_EQ(scalar(file, "SELECT quantity_after FROM stock_adjustments" + where), c.after);
        }
    }
    // An unknown product is reported as not found, unlike an untracked one, which is quietly left
    // alone.
    auto unknown = adjust_product_stock(file.database(), 999, "manual", 1, std::nullopt, std::nullopt, std::nullopt);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(format_app_error(unknown.error()), "Not found: Product 999 not found");
}

TEST(Stock, AFailedHistoryInsertLeavesTheQuantity) {
    test::CompanyFile file;
    models::Product p = named("Widget");
    p.quantity_on_hand = 10;
    auto id = insert_product(file.database(), p);
    // Makes the history insert fail on purpose. A TEMP trigger belongs to the connection that
    // created it and leaves the company file's own schema untouched.
    file.exec("CREATE TEMP TRIGGER no_history BEFORE INSERT ON stock_adjustments "
              "BEGIN SELECT RAISE(ABORT, 'history refused'); END");
    auto r = adjust_product_stock(file.database(), *id, "manual", 5, std::nullopt, std::nullopt, std::nullopt);
    ASSERT_FALSE(r);
    EXPECT_EQ(format_app_error(r.error()), "Database error: history refused");
    // Quantity and history stand or fall together: 10 + 5 must not remain as 15 when its history
    // row was refused.
    EXPECT_EQ(scalar(file, "SELECT quantity_on_hand FROM products"), 10.0);
}

TEST(Stock, AProductSaveMovesAChangedQuantityThroughTheHistory) {
    test::CompanyFile file;
    models::Product p = named("Widget");
    p.quantity_on_hand = 10;
    auto id = insert_product(file.database(), p);
    // Leaves 10 - 3 = 7 in stock and one history row, the starting point for both saves below.
    ASSERT_TRUE(adjust_product_stock(file.database(), *id, "sale", -3, std::string("invoice"), 1, std::nullopt));

    // A form opened before the sale carries the old 10; saved unchanged it
    // would undo the sale, so the stored 7 stays.
    p.id = *id;
    p.quantity_on_hand = 7;
    p.unit_price = 4;
    auto same = update_product_record(file.database(), p);
    ASSERT_TRUE(same) << format_app_error(same.error());
    // Still only the sale's row: a save whose quantity equals the stored one moves nothing, while
    // the new price is kept.
    EXPECT_EQ(scalar(file, "SELECT COUNT(*) FROM stock_adjustments"), 1.0);
    EXPECT_EQ(same->unit_price, 4.0);

    p.quantity_on_hand = 12;  // typed in: moved as an adjustment_set of +5
    auto changed = update_product_record(file.database(), p);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->quantity_on_hand, 12.0);
    // The change is worked out from the stored quantity, 12 - 7 = 5, not from the 10 the product
    // was created with.
    EXPECT_EQ(scalar(file, "SELECT quantity_change FROM stock_adjustments WHERE adjustment_type = 'adjustment_set' "
                           "AND reference_type = 'manual' AND notes = 'Quantity changed on the product form'"),
              5.0);
    // Both saves are audited as product updates, including the one that left the quantity alone.
    EXPECT_EQ(scalar(file, "SELECT COUNT(*) FROM audit_log WHERE table_name = 'products' AND action = 'UPDATE'"), 2.0);

    p.id = 999;
    auto missing = update_product_record(file.database(), p);
    ASSERT_FALSE(missing);
    EXPECT_EQ(format_app_error(missing.error()), "Not found: Product 999 not found");
    // A save that finds no product must not leave an audit entry for it either.
    EXPECT_EQ(scalar(file, "SELECT COUNT(*) FROM audit_log WHERE record_id = 999"), 0.0);
}

}  // namespace
}  // namespace qv::items
