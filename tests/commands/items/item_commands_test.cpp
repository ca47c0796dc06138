// The product, stock, valuation and service commands through the real
// dispatch: replies, rejection texts and the audit rows of each change.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <string>

#include "db/connection.hpp"
#include "support/dispatch_call.hpp"

namespace qv::commands {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Each test counts on fresh tables: the ids 1, 2 and so on in the arguments follow from the order
// in which it creates records.
class ItemCommands : public test::CompanyCommandsTest {
protected:
    // A failure is recorded with the arguments, but the body is still returned and the test goes
    // on, so one bad reply can cause further failures below it.
    std::string ok(std::string_view name, std::string_view args) {
        auto r = call(name, args);
        EXPECT_TRUE(r.ok) << name << " " << args << ": " << r.body;
        return r.body;
    }
    std::string refused(std::string_view name, std::string_view args) {
        auto r = call(name, args);
        EXPECT_FALSE(r.ok) << name << " " << args << ": " << r.body;
        return r.body;
    }
    // Returns the first column of the first row. SQL NULL gives "<null>", while an empty result
    // and a failed query both give "<no row>". The guard lives in g, so the connection is locked
    // only until the function returns.
    std::string text(const std::string& sql) {
        auto g = db::lock_connection(company.db());
        auto r = g->query_optional(sql, [](db::Stmt& s) { return s.is_null(0) ? std::string("<null>") : s.get_text(0); });
        return r && *r ? **r : "<no row>";
    }
    // Folds a table's audit rows into one string, in id order, so that a single comparison covers
    // their number, order and content. COALESCE is needed because joining with NULL gives NULL,
    // which group_concat skips: an insert, having no old values, would vanish from the result. The
    // table name is pasted into the SQL, so pass plain literals.
    std::string audits(const std::string& table) {
        return text("SELECT group_concat(record_id || ' ' || action || ' ' || COALESCE(old_values, '-') || ' ' || "
                    "COALESCE(new_values, '-'), ' | ') FROM (SELECT * FROM audit_log WHERE table_name = '" +
                    table + "' ORDER BY id)");
    }
};

TEST_F(ItemCommands, ProductsFromCreateToDelete) {
    // Both sides are cut to 200 characters, which covers the defaults from id through
    // reorder_quantity. A product given just a name starts with inventory tracking on and zero
    // amounts.
    EXPECT_EQ(ok("create_product", R"({"product":{"name":"Widget"}})").substr(0, 200),
              std::string(R"({"id":1,"sku":null,"name":"Widget","description":null,"category_id":null,"unit_price":0.0,)"
                          R"("cost_price":0.0,"track_inventory":true,"quantity_on_hand":0.0,"reorder_point":0.0,)"
                          R"("reorder_quantity":0.0,"unit_of_measure":"each","income_account_id":null,)")
                  .substr(0, 200));
    EXPECT_THAT(refused("create_product", R"({"product":{"description":"x"}})"),
                HasSubstr("missing field `name`"));
    // 51 letters is one past the limit of 50.
    EXPECT_EQ(refused("create_product", R"({"product":{"name":"W","sku":")" + std::string(51, 'A') + R"("}})"),
              "Validation error: SKU cannot exceed 50 characters");
    // Accepted, so the limit counts characters and not bytes. It also becomes product 2, which
    // shows that the refused creates above used up no id.
    ok("create_product", R"({"product":{"name":"Euro","sku":"€€€€€€€€€€€€€€€€€"}})");  // 17 characters, 51 bytes
    EXPECT_EQ(refused("create_product", R"({"product":{"name":"Again","sku":"€€€€€€€€€€€€€€€€€"}})"),
              "Validation error: SKU €€€€€€€€€€€€€€€€€ is already used");

    // This request has both a blank name and no id, and the name is reported, so the name is
    // checked first. The next call has a good name and gets as far as the id message.
    EXPECT_EQ(refused("update_product", R"({"product":{"name":" "}})"),
              "Validation error: Product name cannot be empty");
    EXPECT_EQ(refused("update_product", R"({"product":{"name":"W"}})"), "Product ID required");
    EXPECT_EQ(refused("update_product", R"({"product":{"id":99,"name":"W"}})"), "Not found: Product 99 not found");
    EXPECT_THAT(ok("update_product", R"({"product":{"id":1,"name":"Widget 2","sku":"W-2"}})"),
                HasSubstr(R"("sku":"W-2","name":"Widget 2")"));
    EXPECT_EQ(refused("get_product", R"({"id":42})"), "Not found: Product 42 not found");
    EXPECT_EQ(refused("delete_product", R"({"id":42})"), "Not found: Product 42 not found");
    EXPECT_EQ(ok("delete_product", R"({"id":2})"), "null");
    // The four successful changes are here in order. The refused creates, updates and deletes left
    // no row. An insert has no old values and a delete no new ones, shown as a dash.
    EXPECT_EQ(audits("products"),
              R"(1 INSERT - {"name":"Widget","sku":null} | 2 INSERT - {"name":"Euro","sku":"€€€€€€€€€€€€€€€€€"} | )"
              R"(1 UPDATE {"name":"Widget","sku":null} {"name":"Widget 2","sku":"W-2"} | )"
              R"(2 DELETE {"name":"Euro","sku":"€€€€€€€€€€€€€€€€€"} -)");

    // A missing filter and a null filter are different errors; an object is required, though it
    // may be empty.
    EXPECT_THAT(refused("get_products", "{}"), HasSubstr("missing required key filter"));
    EXPECT_THAT(refused("get_products", R"({"filter":null})"), HasSubstr("invalid type: null"));
    EXPECT_THAT(ok("get_products", R"({"filter":{"is_active":true,"per_page":200}})"), StartsWith(R"([{"id":1,)"));
}

TEST_F(ItemCommands, StockAdjustmentsAndTheirHistory) {
    ok("create_product", R"({"product":{"name":"Widget","quantity_on_hand":10}})");
    // This product has a quantity of 3 but doesn't track inventory, so the adjustment below must
    // leave it alone.
    ok("create_product", R"({"product":{"name":"Service item","track_inventory":false,"quantity_on_hand":3}})");
    EXPECT_THAT(ok("adjust_stock", R"({"productId":1,"quantityChange":5,"adjustmentType":"adjustment_add"})"),
                HasSubstr(R"("quantity_on_hand":15.0)"));
    // The call succeeds without effect: the quantity stays 3.0 instead of becoming -2. The audit
    // and history checks below confirm that nothing was recorded for it.
    EXPECT_THAT(ok("adjust_stock", R"({"productId":2,"quantityChange":-5,"adjustmentType":"manual","notes":null})"),
                HasSubstr(R"("quantity_on_hand":3.0)"));
    EXPECT_EQ(refused("adjust_stock", R"({"productId":9,"quantityChange":1,"adjustmentType":"manual"})"),
              "Not found: Product 9 not found");
    EXPECT_THAT(refused("adjust_stock", R"({"productId":1,"quantityChange":1})"),
                HasSubstr("missing required key adjustmentType"));
    // One row only: the opening quantities of 10 and 3 are not written as adjustments, and neither
    // the untracked product nor the refused calls add any.
    EXPECT_EQ(audits("stock_adjustments"),
              R"(1 INSERT - {"adjustment_type":"adjustment_add","product_id":1,"quantity_change":5.0})");
    // The entry keeps the quantity on both sides of the change, 10 plus 5 giving 15. The reference
    // type is "manual" although the request gave none.
    const std::string history = ok("get_stock_history", R"({"productId":1})");
    EXPECT_THAT(history, StartsWith(R"([{"id":1,"product_id":1,"adjustment_type":"adjustment_add","quantity_change":5.0,)"
                                    R"("quantity_before":10.0,"quantity_after":15.0,"unit_cost":null,)"
                                    R"("reference_type":"manual","reference_id":null,"notes":null,"adjusted_by":null,)"));
    EXPECT_EQ(ok("get_stock_history", R"({"productId":2})"), "[]");
}

TEST_F(ItemCommands, ValuationAndItsPosting) {
    ok("create_product", R"({"product":{"name":"Widget","cost_price":2.5,"quantity_on_hand":4}})");
    // A day that doesn't exist, an empty text and a day-first date all get the same message.
    for (const char* bad : {R"({"asOfDate":"2026-02-30"})", R"({"asOfDate":""})", R"({"asOfDate":"31/03/2026"})"})
        EXPECT_EQ(refused("get_inventory_valuation", bad), "Validation error: Choose the date to value the inventory on.");
    // 4 units at 2.5 make 10.0. The ledger holds 0.0, so the difference still to be posted is the
    // full 10.0.
    EXPECT_EQ(ok("get_inventory_valuation", R"({"asOfDate":"2026-03-31"})"),
              R"({"as_of_date":"2026-03-31","lines":[{"product_id":1,"sku":null,"name":"Widget","quantity":4.0,)"
              R"("unit_cost":2.5,"value":10.0}],"total_value":10.0,"inventory_account":"1200 Inventory Asset",)"
              R"("ledger_balance":0.0,"difference":10.0,"last_valued_on":null,"warnings":[],"blocked":null})");
    // MatchesRegex must match the whole body, so the reply is a bare number; its value is left
    // open.
    EXPECT_THAT(ok("post_inventory_valuation", R"({"asOfDate":"2026-03-31"})"), ::testing::MatchesRegex("[0-9]+"));
    // Posting the same date again with nothing changed answers null instead of another number.
    EXPECT_EQ(ok("post_inventory_valuation", R"({"asOfDate":"2026-03-31"})"), "null");
    // Dates may not go backwards: one day before the last valuation is refused.
    EXPECT_THAT(refused("post_inventory_valuation", R"({"asOfDate":"2026-03-30"})"),
                StartsWith("Business rule violation: Inventory was last valued on 2026-03-31."));
    // Account 5000 gets another number and loses its role, so it can be found by neither. The
    // second statement looks for the new number and must therefore run after the first.
    company.exec("UPDATE accounts SET account_number = '5999' WHERE account_number = '5000';"
                 "UPDATE accounts SET system_role = NULL WHERE account_number = '5999'");
    // Raises the stock from 4 to 5, worth 12.5 against the 10.0 already posted. Without a
    // difference the call could answer null, as it did above, and the missing account would go
    // unnoticed.
    ok("adjust_stock", R"({"productId":1,"quantityChange":1,"adjustmentType":"manual"})");
    EXPECT_EQ(refused("post_inventory_valuation", R"({"asOfDate":"2099-01-01"})"),
              "Not found: Account 5000 not found");
}

TEST_F(ItemCommands, ServicesFromCreateToDelete) {
    const std::string created = ok("create_service", R"({"service":{"name":"Consulting"}})");
    // The timestamps are read back from the table because they change with each run. No code was
    // sent, so the service was given SVC-0001.
    EXPECT_EQ(created,
              R"({"id":1,"code":"SVC-0001","name":"Consulting","description":null,"default_price":0.0,)"
              R"("income_account_id":null,"tax_rate_id":null,"is_taxable":true,"is_active":true,)"
              R"("created_at":")" + text("SELECT created_at FROM services WHERE id = 1") + R"(","updated_at":")" +
                  text("SELECT updated_at FROM services WHERE id = 1") + R"(","row_version":0})");
    // Names may repeat, unlike product SKUs; these services fill ids 2 to 8.
    for (int i = 2; i <= 8; ++i) ok("create_service", R"({"service":{"name":"S"}})");
    ok("create_service", R"({"service":{"name":"Typed","code":"SVC-0010"}})");  // ids 1-9
    // This is the tenth service, but SVC-0010 was typed in by hand just before, so the generated
    // code moves on to SVC-0011.
    EXPECT_THAT(ok("create_service", R"({"service":{"name":"Next"}})"), HasSubstr(R"("code":"SVC-0011")"));
    // The code lookup is case-sensitive, and a miss answers null, whereas an unknown id in
    // get_service is an error.
    EXPECT_EQ(ok("get_service_by_code", R"({"code":"svc-0001"})"), "null");
    EXPECT_THAT(ok("get_service_by_code", R"({"code":"SVC-0001"})"), StartsWith(R"({"id":1,)"));
    EXPECT_EQ(refused("create_service", R"({"service":{"name":"Free","default_price":-1}})"),
              "Validation error: Default price cannot be negative");
    EXPECT_EQ(refused("update_service", R"({"service":{"name":"No id"}})"), "Service ID required");
    EXPECT_EQ(refused("update_service", R"({"service":{"id":77,"name":"Gone"}})"), "Not found: Service 77 not found");
    // An update replaces the whole record: leaving out the code clears the SVC-0001 it had.
    EXPECT_THAT(ok("update_service", R"({"service":{"id":1,"name":"Advice"}})"), HasSubstr(R"("code":null)"));
    EXPECT_EQ(refused("get_service", R"({"id":77})"), "Not found: Service 77 not found");
    EXPECT_EQ(refused("delete_service", R"({"id":77})"), "Not found: Service 77 not found");
    EXPECT_EQ(ok("delete_service", R"({"id":2})"), "null");
    EXPECT_THAT(refused("get_services", R"({"filter":null})"), HasSubstr("invalid type: null"));
    // The search ignores case, so "advice" finds "Advice", the name given by the update.
    EXPECT_THAT(ok("get_services", R"({"filter":{"search":"advice"}})"),
                StartsWith(R"([{"id":1,"code":null,"name":"Advice")"));
    // The list says whether a service is taxed, for the line editors' rate.
    ok("create_service", R"({"service":{"name":"Untaxed help","is_taxable":false}})");
    // The closing bracket in the expected text shows that is_taxable is the last key of the last
    // entry.
    EXPECT_THAT(ok("get_services", R"({"filter":{"search":"untaxed"}})"),
                HasSubstr(R"("default_price":0.0,"is_active":true,"is_taxable":false}])"));
    // The audit row of the insert holds the code as requested, null, although the reply carried
    // the generated SVC-0001.
    EXPECT_EQ(text("SELECT new_values FROM audit_log WHERE table_name = 'services' AND record_id = 1 AND "
                   "action = 'INSERT'"),
              R"({"code":null,"name":"Consulting"})");
    // The old values do show the generated code, so the trail has it from the first update on.
    EXPECT_EQ(text("SELECT old_values || ' ' || new_values FROM audit_log WHERE table_name = 'services' AND "
                   "action = 'UPDATE'"),
              R"({"code":"SVC-0001","name":"Consulting"} {"code":null,"name":"Advice"})");
    // Id 77 was used in a refused update, read and delete, and none of them may leave an audit row
    // in any table.
    EXPECT_EQ(text("SELECT COUNT(*) FROM audit_log WHERE record_id = 77"), "0");
}

}  // namespace
}  // namespace qv::commands
