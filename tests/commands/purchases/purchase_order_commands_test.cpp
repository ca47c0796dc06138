// The purchase-order and recurring-bill commands through the real dispatch:
// replies in their record shapes, the status word check, receiving and
// billing end to end, and the asynchronous recurring commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "support/dispatch_call.hpp"
#include "support/preview_env.hpp"
#include "support/purchases_company.hpp"
#include "support/temp_dir.hpp"

namespace qv::test {
namespace {

// Runs purchase orders and recurring bills through their life by command: create, list, receive,
// bill, print and delete. SetUp makes one vendor, whose id the order builder puts into its JSON,
// and the commands work on the same database that the SQL checks read. Each step builds on the
// quantities, statuses and numbers left by the one before, so moving a call changes the expected
// totals and texts after it. Document tests write into a temporary folder.
class PurchaseOrderCommands : public ::testing::Test {
protected:
    PurchasesCompany co;
    lib::AppState state;
    // Set in SetUp before the builder reads it; the 0 is only a starting value.
    std::int64_t vendor = 0;
    void SetUp() override {
        state.database = co.shared();
        vendor = co.vendor("Acme");
    }

    std::string ok(std::string_view name, const std::string& args = "{}") {
        auto r = dispatch_and_wait(state, name, args);
        EXPECT_TRUE(r.ok) << name << " " << args << ": " << r.body;
        return r.body;
    }
    // The counterpart of ok: it expects a failure, lets the test go on either way and hands back
    // the text for comparison.
    std::string refused(std::string_view name, const std::string& args = "{}") {
        auto r = dispatch_and_wait(state, name, args);
        EXPECT_FALSE(r.ok) << name << " " << args << " succeeded: " << r.body;
        return r.body;
    }
    // One line of 10 at 10 makes 100, and tax of 8 brings the order to 108; the billing test
    // splits these figures. The number goes in unescaped, so it must not hold a quote or a
    // backslash.
    std::string order_json(const std::string& number) {
        return R"({"order":{"po_number":")" + number + R"(","vendor_id":)" + std::to_string(vendor) +
               R"(,"order_date":"2026-03-01","status":"sent","subtotal":100,"tax_amount":8,"total":108,)"
               R"("line_items":[{"description":"Widgets","quantity":10,"unit_price":10,"received_quantity":0,)"
               R"("line_total":100,"line_order":0,"attributes":[{"label":"Size","value":"M"}]}]}})";
    }
};

TEST_F(PurchaseOrderCommands, OrderRoundTripListAndStatusWords) {
    // The reply is a JSON string, so its quotes are part of the expected text.
    EXPECT_EQ(ok("get_next_po_number"), "\"PO-0001\"");
    const std::string id = ok("create_purchase_order", order_json("PO-0001"));
    const std::string order = ok("get_purchase_order", R"({"id":)" + id + "}");
    EXPECT_NE(order.find(R"("vendor_name":"Acme")"), std::string::npos) << order;
    EXPECT_NE(order.find(R"("attributes":[{"label":"Size","value":"M"}])"), std::string::npos) << order;
    // An expected date that was not sent comes back as null, and the ordered and received counts
    // are answered as decimals even when they are whole.
    EXPECT_EQ(ok("get_purchase_orders", R"({"filter":{}})"),
              R"([{"id":)" + id + R"(,"po_number":"PO-0001","vendor_id":)" + std::to_string(vendor) +
                  R"(,"vendor_name":"Acme","order_date":"2026-03-01","expected_date":null,"status":"sent",)"
                  R"("total":108.0,"items_received":0.0,"items_ordered":10.0}])");

    // The status word is matched without regard to case and stored in lower case. Setting it by
    // hand works although nothing has been received on the order.
    EXPECT_EQ(ok("update_purchase_order_status", R"({"id":)" + id + R"(,"status":"RECEIVED"})"), "null");
    EXPECT_EQ(co.scalar_text("SELECT status FROM purchase_orders"), "received");
    EXPECT_EQ(refused("update_purchase_order_status", R"({"id":)" + id + R"(,"status":"closed"})"),
              "Validation error: \"closed\" is not a purchase order status. Use draft, sent, partial, received or "
              "cancelled.");
    // Read again after the refusal to show that the unknown word did not replace the stored
    // status.
    EXPECT_EQ(co.scalar_text("SELECT status FROM purchase_orders"), "received");
    // A received order no longer counts as open, although the order itself still exists until the
    // delete below.
    EXPECT_EQ(ok("get_open_purchase_orders"), "[]");
    EXPECT_EQ(ok("delete_purchase_order", R"({"id":)" + id + "}"), "null");
    EXPECT_EQ(refused("get_purchase_order", R"({"id":)" + id + "}"), "Not found: Purchase order " + id + " not found");
}

TEST_F(PurchaseOrderCommands, ReceiveThenBillWhatArrived) {
    const std::string id = ok("create_purchase_order", order_json("PO-0001"));
    // Creating an order answers only the order's id, so the line's id is read from the table,
    // which holds a single line here.
    const std::string line = std::to_string(co.scalar_int("SELECT id FROM purchase_order_line_items"));
    ok("receive_purchase_order_items", R"({"request":{"purchase_order_id":)" + id +
                                           R"(,"receipt_date":"2026-03-03","items":[{"line_item_id":)" + line +
                                           R"(,"quantity_received":4}]}})");
    // 4 of the 10 have arrived, leaving 6, so 7 is refused. The count in the message is what
    // remains, not what was ordered.
    EXPECT_EQ(refused("receive_purchase_order_items",
                      R"({"request":{"purchase_order_id":)" + id + R"(,"receipt_date":"2026-03-03","items":[{"line_item_id":)" +
                          line + R"(,"quantity_received":7}]}})"),
              "Validation error: Cannot receive 7 items. Only 6 remaining to receive.");
    const std::string receipts = ok("get_purchase_order_receipts", R"({"poId":)" + id + "}");
    EXPECT_NE(receipts.find(R"("description":"Widgets")"), std::string::npos) << receipts;
    // Bills just what arrived: 4 at 10 is 40, with the matching share of the tax, 8 × 40 / 100 =
    // 3.2, giving 43.2. The request names no bill number, so the next free one is given.
    const std::string bill = ok("convert_purchase_order_to_bill", R"({"request":{"purchase_order_id":)" + id +
                                                                     R"(,"bill_date":"2026-03-10","due_date":"2026-04-09"}})");
    EXPECT_EQ(co.scalar_text("SELECT bill_number || ' ' || total FROM bills WHERE id = " + bill), "BILL-0001 43.2");
    // Bills the remaining 6 although they were not received by command: 60 plus 4.8 tax is 64.8,
    // and 43.2 + 64.8 is the order's 108. The order counts as received afterwards.
    const std::string rest = ok("bill_purchase_order", R"({"request":{"purchase_order_id":)" + id +
                                                          R"(,"bill_date":"2026-03-11","due_date":"2026-04-10"}})");
    EXPECT_EQ(co.scalar_text("SELECT status FROM purchase_orders"), "received");
    EXPECT_EQ(co.scalar_text("SELECT total FROM bills WHERE id = " + rest), "64.8");
    // With nothing left to bill, the refusal names both earlier bills so that the user can find
    // them.
    EXPECT_EQ(refused("bill_purchase_order", R"({"request":{"purchase_order_id":)" + id +
                                                 R"(,"bill_date":"2026-03-11","due_date":"2026-04-10"}})"),
              "Validation error: Purchase order PO-0001 is already fully billed on BILL-0001 and BILL-0002.");
}

TEST_F(PurchaseOrderCommands, RecurringBillsCreateRaiseAndList) {
    // The line claims a total of 1 while 1 × 500 is 500; the stored total of 500.0 shows that it
    // is worked out from quantity and price. Both dates lie in the past, so the schedule is
    // already due and already limited.
    const std::string rec = R"({"recurring":{"name":"Rent","vendor_id":)" + std::to_string(vendor) +
                            R"(,"next_run_date":"2020-01-01","end_date":"2020-02-01","lines":[{"account_id":)" +
                            std::to_string(co.account("5000")) +
                            R"(,"description":"Rent","quantity":1,"unit_price":500,"line_total":1,"line_order":4}]}})";
    const std::string stored = ok("create_recurring_bill", rec);
    EXPECT_NE(stored.find(R"("total":500.0)"), std::string::npos) << stored;
    // Catches up on each missed date in one call. The bills fall on 2020-01-01 and 2020-02-01, so
    // the end date itself is still billed.
    const std::string raised = ok("generate_due_recurring_bills");
    EXPECT_NE(raised.find(R"("bill_number":"BILL-0001","bill_date":"2020-01-01","total":500.0})"), std::string::npos)
        << raised;
    EXPECT_NE(raised.find(R"("bill_date":"2020-02-01")"), std::string::npos) << raised;
    const std::string id = std::to_string(co.scalar_int("SELECT id FROM recurring_bills"));
    EXPECT_EQ(refused("generate_next_recurring_bill", R"({"id":)" + id + "}"),
              "Validation error: \"Rent\" ended on 2020-02-01; there is no next bill to raise.");
    // A second run must raise nothing, or running the command again would bill the same periods
    // twice.
    EXPECT_EQ(ok("generate_due_recurring_bills"), "[]");
    // The last run date is the date of the last bill raised, not the day the command ran.
    EXPECT_NE(ok("list_recurring_bills").find(R"("last_run_date":"2020-02-01")"), std::string::npos);
    EXPECT_EQ(ok("delete_recurring_bill", R"({"id":)" + id + "}"), "null");
    EXPECT_EQ(ok("list_recurring_bills"), "[]");
}

TEST_F(PurchaseOrderCommands, DocumentCommandsRenderSaveAndPreviewTheStoredOrder) {
    // The slash in the number is deliberate: it has to be replaced before the number can become
    // part of a file name.
    const std::string id = ok("create_purchase_order", order_json("PO/7"));
    // The document is answered as a JSON array of byte values; these 13 characters cover the
    // signature a PDF file starts with.
    EXPECT_EQ(ok("generate_purchase_order_pdf", R"({"orderId":)" + id + "}").substr(0, 13), "[37,80,68,70,");
    EXPECT_EQ(refused("generate_purchase_order_pdf", R"({"orderId":99})"), "Not found: Purchase order 99 not found");

    TempDir dir;
    const std::string missing = (dir.path() / "no-such-folder" / "po.pdf").string();
    const std::string r = refused("save_purchase_order_pdf", R"({"orderId":)" + id + R"(,"filePath":")" + missing + "\"}");
    // Only the start is compared, as the rest of the text can depend on the platform. Finding it
    // at 0 with rfind is a starts-with test.
    EXPECT_EQ(r.rfind("Failed to save PDF: ", 0), 0u) << r;
    const std::string saved = (dir.path() / "po.pdf").string();
    EXPECT_EQ(refused("save_purchase_order_pdf", R"({"orderId":99,"filePath":")" + saved + "\"}"),
              "Not found: Purchase order 99 not found");
    // The unknown order must be refused before the target is opened, or an empty file would be
    // left behind.
    EXPECT_FALSE(std::filesystem::exists(saved));
    EXPECT_EQ(ok("save_purchase_order_pdf", R"({"orderId":)" + id + R"(,"filePath":")" + saved + "\"}"), "null");
    // A floor on the size rather than an exact figure: it catches an empty file without breaking
    // when the layout changes.
    EXPECT_GT(std::filesystem::file_size(saved), 500u);

    PreviewEnv env(dir.path().string());
    EXPECT_EQ(refused("preview_purchase_order_pdf", R"({"orderId":99})"), "Not found: Purchase order 99 not found");
    // A refused preview must not open anything; this also makes the count of 1 below belong to the
    // valid call alone.
    EXPECT_TRUE(env.opened().empty());
    EXPECT_EQ(ok("preview_purchase_order_pdf", R"({"orderId":)" + id + "}"), "null");
    // Asserted, because the next lines index the first entry.
    ASSERT_EQ(env.opened().size(), 1u);
    EXPECT_EQ(std::filesystem::path(env.opened()[0]).filename().string(), "quorvane-po-PO-7.pdf");
    EXPECT_TRUE(std::filesystem::exists(env.opened()[0]));
}

}  // namespace
}  // namespace qv::test
