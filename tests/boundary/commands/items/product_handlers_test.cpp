// The product, service, stock and valuation handlers through the remote
// frame, beside the local commands on the same company.
#include <gtest/gtest.h>

#include <string>

#include "lib/app_state.hpp"
#include "support/lan_words.hpp"
#include "support/dispatch_call.hpp"
#include "support/remote_harness.hpp"

namespace qv {
namespace {

using boundary::kAllAreas;
using test::RemoteHarness;

// Reads one integer for an expectation. A query that gives no value becomes -1, so it cannot be
// mistaken for a count of zero.
std::int64_t item_count(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto n = g->query_row(sql, [](db::Stmt& st) { return st.get_int64(0); });
    return n ? *n : -1;
}

// Keeps a NULL column and a failed query apart as "(null)" and "(failed)", so a failing
// expectation tells which of them happened.
std::string item_text(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto t = g->query_row(sql, [](db::Stmt& st) { return st.get_optional_text(0).value_or("(null)"); });
    return t ? *t : "(failed)";
}

// A number of any JSON kind (integers travel without a fraction).
double item_num(const json::Value* v) {
    // A missing field and a value that is not a number both give -999999, far from the quantities
    // used here, so the comparison fails instead of dereferencing a null pointer.
    if (!v) return -999999.0;
    if (const auto* d = v->double_if()) return *d;
    if (const auto* u = v->unsigned_if()) return static_cast<double>(*u);
    if (const auto* i = v->signed_if()) return static_cast<double>(*i);
    return -999999.0;
}

// Returns a reference into the list, so the list must outlive it. The value must be an array
// longer than the index; nothing is checked here, and callers assert the size first.
const json::Value& item_nth(const json::Value& list, std::size_t i) { return (*list.array_if())[i]; }

// Creates a product through the remote command and returns its id, or 0 if the reply has none. The
// quantity is written with six decimals, 3 as 3.000000, which is valid JSON. The name is inserted
// without escaping, so it must not contain a quote.
std::int64_t new_product(RemoteHarness& h, const boundary::SessionActor& who, const std::string& name, double qty,
                         bool tracked) {
    auto p = h.ok(who, "create_product",
                  R"({"product":{"name":")" + name + R"(","quantity_on_hand":)" + std::to_string(qty) +
                      R"(,"track_inventory":)" + (tracked ? "true" : "false") + "}}");
    return p.find("id") ? static_cast<std::int64_t>(*p.find("id")->unsigned_if()) : 0;
}

TEST(ProductHandlers, StockAdjustmentsMoveTrackedProductsOnlyAndAnswerAsTheLocalCommand) {
    RemoteHarness h;
    const auto ann = RemoteHarness::user(kAllAreas, kAllAreas, false, "Ann", 5);
    const auto tracked = new_product(h, ann, "Bolts", 3, true);
    const auto untracked = new_product(h, ann, "Labour kit", 7, false);
    EXPECT_EQ(item_text(h, "SELECT created_by FROM products WHERE id = " + std::to_string(tracked)), "Ann");

    // Stock may go below zero: 3 with a change of -5 gives -2. The direction comes from the sign
    // of the change, not from the adjustment type alone.
    const auto moved = h.ok(ann, "adjust_stock",
                            R"({"product_id":)" + std::to_string(tracked) +
                                R"(,"quantity_change":-5,"adjustment_type":"adjustment_remove","notes":"count"})");
    EXPECT_EQ(item_num(moved.find("quantity_on_hand")), -2.0);
    const auto history = h.ok(ann, "get_stock_history", R"({"product_id":)" + std::to_string(tracked) + "}");
    // One row, although the product began with 3 on hand: creating a product with a quantity does
    // not add a movement.
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(item_num(item_nth(history, 0).find("quantity_before")), 3.0);
    EXPECT_EQ(item_num(item_nth(history, 0).find("quantity_after")), -2.0);
    EXPECT_EQ(*item_nth(history, 0).find("reference_type")->string_if(), "manual");
    EXPECT_EQ(item_count(h, "SELECT COUNT(*) FROM audit_log WHERE table_name = 'stock_adjustments' AND user_id = 'Ann'"),
              1);

    // For a product that is not tracked the request succeeds but does nothing: the quantity stays
    // 7 and no movement is written. The array form leaves out the notes.
    const auto same = h.ok(ann, "adjust_stock",
                           R"([)" + std::to_string(untracked) + R"(,4,"adjustment_add"])");
    EXPECT_EQ(item_num(same.find("quantity_on_hand")), 7.0);
    EXPECT_EQ(item_count(h, "SELECT COUNT(*) FROM stock_adjustments WHERE product_id = " + std::to_string(untracked)), 0);

    // An unknown product: the remote and the local command answer the same text.
    const auto missing = h.err(ann, "adjust_stock", R"({"product_id":9999,"quantity_change":1,"adjustment_type":"x"})");
    EXPECT_EQ(missing.code, "not_found");
    // The local command runs on the same database as the remote one, so both look for the same
    // missing product. Its argument names are in camel case, those of the remote frame use
    // underscores.
    lib::AppState state;
    state.database = h.shared();
    const auto local =
        test::dispatch_and_wait(state, "adjust_stock", R"({"productId":9999,"quantityChange":1,"adjustmentType":"x"})");
    EXPECT_FALSE(local.ok);
    // The remote code and message are first turned into the words a window would show. The local
    // body is read as a JSON string, or taken as it stands if it is not one.
    EXPECT_EQ(test::window_words(missing.code, missing.message),
              json::read_text_unique_keys<std::string>(local.body).value_or(local.body));
    EXPECT_EQ(missing.message, "Product 9999 not found");
}

TEST(ProductHandlers, HistoryShowsTheHundredNewestMovements) {
    RemoteHarness h;
    const auto ann = RemoteHarness::user(kAllAreas, kAllAreas, false, "Ann", 5);
    const auto id = std::to_string(new_product(h, ann, "Nuts", 0, true));
    // Movement i, from 1 to 150, raises the quantity from i - 1 to i and is dated i minutes after
    // the start. The quantity afterwards therefore tells exactly which movement a row is.
    h.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150) "
           "INSERT INTO stock_adjustments (product_id, adjustment_type, quantity_change, quantity_before, "
           "quantity_after, adjusted_at) SELECT " + id + ", 'manual', 1, i - 1, i, "
           "datetime('2026-01-01', '+' || i || ' minutes') FROM n");
    const auto history = h.ok(ann, "get_stock_history", "[" + id + "]");
    // The newest comes first, so the hundred rows run from 150 down to 51 and the oldest fifty are
    // left out.
    ASSERT_EQ(history.size(), 100u);
    EXPECT_EQ(item_num(item_nth(history, 0).find("quantity_after")), 150.0);
    EXPECT_EQ(item_num(item_nth(history, 99).find("quantity_after")), 51.0);
    // An unknown product has an empty history here, whereas adjusting its stock is an error.
    EXPECT_EQ(h.ok(ann, "get_stock_history", R"({"product_id":424242})").size(), 0u);
}

TEST(ProductHandlers, ProductChangesRespectLeasesRowVersionsAndTheirChecks) {
    RemoteHarness h;
    const auto ann = RemoteHarness::user(kAllAreas, kAllAreas, false, "Ann", 5);
    const auto bob = RemoteHarness::user(kAllAreas, kAllAreas, false, "Bob", 6);
    const auto id = new_product(h, ann, "Washer", 1, true);
    const auto sid = std::to_string(id);
    const auto version = item_count(h, "SELECT row_version FROM products WHERE id = " + sid);
    // Builds the arguments of an update from a name and the row version the caller believes is
    // current. The version sits beside `product`, not inside it.
    const auto update = [&](const std::string& name, std::int64_t v) {
        return R"({"product":{"id":)" + sid + R"(,"name":")" + name + R"(","quantity_on_hand":1},"expected_row_version":)" +
               std::to_string(v) + "}";
    };
    struct Case {
        std::string command, args, code, message;
    };
    // None of these requests may change the washer, because the version read above is used again
    // for the update that has to succeed. An empty message means that only the code is compared.
    const Case refusals[] = {
        {"create_product", R"({"product":{"name":"   "}})", "validation", "Product name cannot be empty"},
        {"create_product", R"({"product":{"name":"X","unit_price":-1}})", "validation",
         "Unit price cannot be negative"},
        {"update_product", R"({"product":{"name":"X"}})", "invalid_args", "Product ID required"},
        {"update_product", update("Washer 2", version - 1), "stale", ""},
        {"get_product", R"({"id":"7"})", "invalid_args", ""},
        {"get_product", R"({"id":777})", "not_found", "Product 777 not found"},
    };
    for (const auto& c : refusals) {
        const auto e = h.err(ann, c.command, c.args);
        EXPECT_EQ(e.code, c.code) << c.command << " " << c.args;
        if (!c.message.empty()) {
            EXPECT_EQ(e.message, c.message) << c.args;
        }
    }
    // A lease held by Bob blocks Ann's update and also her delete. The update carries an outdated
    // version on purpose, to show which of the two checks comes first.
    h.ok(bob, "acquire_lease", R"({"table":"products","id":)" + sid + "}");
    const auto busy = h.err(ann, "update_product", update("Washer 2", version - 1));
    EXPECT_EQ(busy.code, "record_busy");  // the version check did not run
    EXPECT_EQ(busy.message, "Bob is editing this record.");
    EXPECT_EQ(h.err(ann, "delete_product", R"({"id":)" + sid + "}").code, "record_busy");
    h.ok(bob, "release_lease", R"({"table":"products","id":)" + sid + "}");

    // The version read at the start is still accepted, so the refused updates left the row
    // untouched.
    const auto stored = h.ok(bob, "update_product", update("Washer 2", version));
    EXPECT_EQ(*stored.find("name")->string_if(), "Washer 2");
    // An update by another user sets `updated_by` and leaves `created_by` as it was.
    EXPECT_EQ(item_text(h, "SELECT created_by || '/' || updated_by FROM products WHERE id = " + sid), "Ann/Bob");
    EXPECT_EQ(item_count(h, "SELECT COUNT(*) FROM audit_log WHERE table_name = 'products' AND record_id = " + sid +
                                " AND action = 'UPDATE' AND user_id = 'Bob'"),
              1);
    // A change at the host's own window leaves the remote author alone.
    lib::AppState state;
    state.database = h.shared();
    // No expected version is sent, and the update is accepted without one.
    EXPECT_TRUE(test::dispatch_and_wait(state, "update_product",
                                        R"({"product":{"id":)" + sid + R"(,"name":"Washer 3","quantity_on_hand":1}})")
                    .ok);
    EXPECT_EQ(item_text(h, "SELECT name || '/' || updated_by FROM products WHERE id = " + sid), "Washer 3/Bob");

    EXPECT_TRUE(h.ok(ann, "delete_product", R"({"id":)" + sid + "}").is_null());
    EXPECT_EQ(item_count(h, "SELECT COUNT(*) FROM products WHERE id = " + sid), 0);
    // Leaving the arguments out gives as many products as an empty filter.
    EXPECT_EQ(h.ok(ann, "list_products").size(), h.ok(ann, "list_products", R"({"filter":{}})").size());
}

TEST(ProductHandlers, ServicesGetCodesAndAnswerNullForAnUnknownCode) {
    RemoteHarness h;
    const auto ann = RemoteHarness::user(kAllAreas, kAllAreas, false, "Ann", 5);
    const auto created = h.ok(ann, "create_service", R"({"service":{"name":"Setup","default_price":80}})");
    const auto code = *created.find("code")->string_if();
    // No code was sent, so the service got its own, starting with SVC-. The rest of it is not
    // fixed here, and the test uses the code from the reply.
    EXPECT_EQ(code.rfind("SVC-", 0), 0u);
    const auto id = std::to_string(*created.find("id")->unsigned_if());
    EXPECT_EQ(item_text(h, "SELECT created_by FROM services WHERE id = " + id), "Ann");
    EXPECT_EQ(*h.ok(ann, "get_service_by_code", R"({"code":")" + code + R"("})").find("name")->string_if(), "Setup");
    // Looking up a code that does not exist answers null as a success, unlike `get_product`, which
    // fails for an unknown id.
    EXPECT_TRUE(h.ok(ann, "get_service_by_code", R"({"code":"NOPE"})").is_null());
    EXPECT_EQ(h.err(ann, "create_service", R"({"service":{"name":"X","default_price":-2}})").message,
              "Default price cannot be negative");
    EXPECT_EQ(h.err(ann, "update_service", R"({"service":{"name":"X"}})").message, "Service ID required");
    const auto version = item_count(h, "SELECT row_version FROM services WHERE id = " + id);
    // A version that is too high is refused just like one that is too low: the check is for
    // equality.
    EXPECT_EQ(h.err(ann, "update_service",
                    R"({"service":{"id":)" + id + R"(,"name":"Setup 2"},"expected_row_version":)" +
                        std::to_string(version + 3) + "}")
                  .code,
              "stale");
    EXPECT_EQ(*h.ok(ann, "update_service", R"({"service":{"id":)" + id + R"(,"name":"Setup 2"}})")
                   .find("name")
                   ->string_if(),
              "Setup 2");
    // The search ignores case, since "setup" finds "Setup 2".
    EXPECT_EQ(h.ok(ann, "list_services", R"({"filter":{"search":"setup"}})").size(), 1u);
    EXPECT_TRUE(h.ok(ann, "delete_service", R"({"id":)" + id + "}").is_null());
    // The three rows are the creation, the one accepted update and the deletion. The refused
    // requests in between left no trace in the log.
    EXPECT_EQ(item_count(h, "SELECT COUNT(*) FROM audit_log WHERE table_name = 'services' AND user_id = 'Ann'"), 3);
}

TEST(ProductHandlers, ValuationEqualsTheLocalCommandAndPostsTheDifference) {
    RemoteHarness h;
    const auto ann = RemoteHarness::user(kAllAreas, kAllAreas, false, "Ann", 5);
    // Bolts are worth 4 times 2.50, or 10, and Cogs -2 times 1, or -2. The total is 8, so a
    // negative quantity lowers the value and is not counted as zero.
    h.ok(ann, "create_product", R"({"product":{"name":"Bolts","cost_price":2.5,"quantity_on_hand":4}})");
    h.ok(ann, "create_product", R"({"product":{"name":"Cogs","quantity_on_hand":-2,"cost_price":1}})");
    const auto remote = h.ok(ann, "get_inventory_valuation", R"({"as_of_date":"2026-03-31"})");
    EXPECT_EQ(item_num(remote.find("total_value")), 8.0);
    EXPECT_EQ(remote.find("warnings")->size(), 1u);
    lib::AppState state;
    state.database = h.shared();
    const auto local = test::dispatch_and_wait(state, "get_inventory_valuation", R"({"asOfDate":"2026-03-31"})");
    ASSERT_TRUE(local.ok) << local.body;
    // The local body is parsed and written again, so differences in spacing do not matter while
    // the fields and their values must agree.
    EXPECT_EQ(json::write(remote), json::write(*json::parse(local.body)));
    // The month has to have two digits; 2026-3-31 is refused with the sentence for a missing date.
    EXPECT_EQ(h.err(ann, "get_inventory_valuation", R"({"as_of_date":"2026-3-31"})").message,
              "Choose the date to value the inventory on.");

    // The order of the three posts matters. The first posts the difference and answers a number.
    // The second, for the same date, finds nothing left to post and answers null. The third asks
    // for a day before the one already posted and is refused.
    const auto posted = h.ok(ann, "post_inventory_valuation", R"(["2026-03-31","accrual"])");
    ASSERT_TRUE(posted.unsigned_if());
    EXPECT_TRUE(h.ok(ann, "post_inventory_valuation", R"({"as_of_date":"2026-03-31"})").is_null());
    EXPECT_EQ(h.err(ann, "post_inventory_valuation", R"({"as_of_date":"2026-03-30"})").code, "business_rule");
}

}  // namespace
}  // namespace qv
