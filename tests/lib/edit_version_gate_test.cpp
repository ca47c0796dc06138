// The desktop's own forms save with the edit version they read: a save made
// on a read that a LAN user's change has overtaken is refused in words and
// changes nothing, stock included.
#include "lib/edit_version_gate.hpp"

#include <gtest/gtest.h>

#include <string>

#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "support/dispatch_call.hpp"
#include "support/remote_harness.hpp"

namespace qv {
namespace {

using test::RemoteHarness;

std::string scalar(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto t = g->query_row(sql, [](db::Stmt& st) { return st.get_optional_text(0).value_or("(null)"); });
    return t ? *t : "(failed)";
}

// The product as the desktop form read it, with a new reorder point and the
// version it read, as the form sends its save.
std::string product_save(const json::Value& read, double reorder_point) {
    json::Value product = read;
    product.set("reorder_point", json::Value(reorder_point));
    json::Value args = json::Value::object();
    args.set("product", product);
    if (const auto* v = read.find("row_version")) args.set("expectedRowVersion", *v);
    return json::write(args);
}

TEST(EditVersionGate, AStaleDesktopProductSaveAfterALanBillIsRefusedAndKeepsTheStock) {
    RemoteHarness h;
    h.exec("INSERT INTO products (id, name, quantity_on_hand, track_inventory) VALUES (7, 'Widget', 4, 1)");
    lib::AppState state;
    state.database = h.shared();

    const auto read = test::dispatch_and_wait(state, "get_product", R"({"id":7})");
    ASSERT_TRUE(read.ok) << read.body;
    auto form = json::parse(read.body);
    ASSERT_TRUE(form && form->find("row_version")) << read.body;

    // Over the LAN, a bill receives 10.
    const auto buyer = RemoteHarness::user(boundary::kAllAreas, boundary::kAllAreas, false, "Bo Buyer", 4);
    h.ok(buyer, "create_vendor", R"({"vendor":{"company_name":"Parts Co","is_active":true}})");
    const std::string account = scalar(h, "SELECT id FROM accounts WHERE account_number = '6400'");
    h.ok(buyer, "create_bill",
         R"({"bill":{"bill_number":"B-1","vendor_id":1,"bill_date":"2026-03-02","due_date":"2026-04-01",)"
         R"("status":"unpaid","subtotal":50,"tax_amount":0,"total":50,"amount_paid":0,"balance_due":50,)"
         R"("line_items":[{"account_id":)" + account +
             R"(,"product_id":7,"description":"Widgets","quantity":10,"unit_price":5,"line_total":50,"line_order":0}]}})");
    ASSERT_EQ(scalar(h, "SELECT quantity_on_hand FROM products WHERE id = 7"), "14.0");
    const std::string movements = "SELECT COUNT(*) FROM stock_adjustments WHERE product_id = 7";
    const std::string before = scalar(h, movements);

    // The desktop form, still open on 4 on hand, saves a new reorder point.
    const auto stale = test::dispatch_and_wait(state, "update_product", product_save(*form, 3));
    EXPECT_FALSE(stale.ok);
    EXPECT_NE(stale.body.find("This record changed while you were editing"), std::string::npos) << stale.body;
    EXPECT_NE(stale.body.find("Reload to see the latest"), std::string::npos) << stale.body;
    EXPECT_EQ(scalar(h, "SELECT quantity_on_hand || '|' || reorder_point FROM products WHERE id = 7"), "14.0|0.0");
    EXPECT_EQ(scalar(h, movements), before);

    // Read again, the same save goes through and leaves the stock as the bill made it.
    const auto again = test::dispatch_and_wait(state, "get_product", R"({"id":7})");
    ASSERT_TRUE(again.ok) << again.body;
    const auto saved = test::dispatch_and_wait(state, "update_product", product_save(*json::parse(again.body), 3));
    ASSERT_TRUE(saved.ok) << saved.body;
    EXPECT_EQ(scalar(h, "SELECT quantity_on_hand || '|' || reorder_point FROM products WHERE id = 7"), "14.0|3.0");
    EXPECT_EQ(scalar(h, movements), before);

    // The reply names the new version: saving again from it is not refused as stale over its own save.
    const auto resaved = test::dispatch_and_wait(state, "update_product", product_save(*json::parse(saved.body), 5));
    EXPECT_TRUE(resaved.ok) << resaved.body;
}

TEST(EditVersionGate, ASaveWithoutAVersionOrOutsideTheListRunsAsItIs) {
    RemoteHarness h;
    h.exec("INSERT INTO products (id, name, quantity_on_hand, track_inventory) VALUES (7, 'Widget', 4, 1)");
    lib::AppState state;
    state.database = h.shared();
    int ran = 0;
    const auto body = [&] {
        ++ran;
        return lib::CommandReply{true, "ran"};
    };
    EXPECT_TRUE(lib::run_at_edit_version(state, "update_product", R"({"product":{"id":7}})", body).ok);
    EXPECT_TRUE(lib::run_at_edit_version(state, "get_product", R"({"id":7,"expectedRowVersion":0})", body).ok);
    EXPECT_TRUE(lib::run_at_edit_version(state, "update_product", "not json, expectedRowVersion", body).ok);
    EXPECT_EQ(ran, 3);
    const auto gone = lib::run_at_edit_version(state, "update_product", R"({"product":{"id":70},"expectedRowVersion":1})", body);
    EXPECT_FALSE(gone.ok);
    EXPECT_EQ(gone.body, "That record no longer exists.");
    EXPECT_EQ(ran, 3);
    EXPECT_EQ(lib::edit_version_table("update_journal_entry"), "journal_entries");
    EXPECT_EQ(lib::edit_version_table("create_product"), "");
}

// The check and the save are one transaction: a save that fails after writing
// leaves nothing, and a save at the current version keeps what it wrote.
TEST(EditVersionGate, TheCheckAndTheSaveAreOneTransaction) {
    RemoteHarness h;
    h.exec("INSERT INTO products (id, name, quantity_on_hand, track_inventory) VALUES (7, 'Widget', 4, 1)");
    lib::AppState state;
    state.database = h.shared();
    const std::string args = R"({"product":{"id":7},"expectedRowVersion":0})";
    const auto write_then = [&](bool ok) {
        return [&h, ok] {
            auto g = db::lock_connection(h.db());
            EXPECT_FALSE(g->autocommit()) << "the save runs inside the check's transaction";
            (void)g->exec_batch("UPDATE products SET reorder_point = 9 WHERE id = 7");
            return lib::CommandReply{ok, ok ? "saved" : "refused"};
        };
    };
    EXPECT_FALSE(lib::run_at_edit_version(state, "update_product", args, write_then(false)).ok);
    EXPECT_EQ(scalar(h, "SELECT reorder_point || '|' || row_version FROM products WHERE id = 7"), "0.0|0");
    EXPECT_TRUE(lib::run_at_edit_version(state, "update_product", args, write_then(true)).ok);
    EXPECT_EQ(scalar(h, "SELECT reorder_point || '|' || row_version FROM products WHERE id = 7"), "9.0|1");
    // The version it read is now overtaken.
    EXPECT_FALSE(lib::run_at_edit_version(state, "update_product", args, write_then(true)).ok);
}

}  // namespace
}  // namespace qv
