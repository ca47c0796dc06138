// The sales and purchasing families over loopback: a signed-in user works a
// customer from invoice to payment and a vendor from order to paid bill on
// the host, and a user without purchasing is refused there.
#include <gtest/gtest.h>

#include <string>

#include "support/lan_fixture.hpp"

namespace qv {
namespace {

using test::LanFixture;

// The `ok` value of a relayed reply (the test fails on anything else).
json::Value relayed_ok(LanFixture& lan, const std::string& command, const std::string& args = "null") {
    auto r = lan.relay(command, args);
    const auto* ok = r.find("ok");
    EXPECT_NE(ok, nullptr) << command << ": " << json::write(r);
    return ok ? *ok : json::Value();
}

TEST(LanSalesPurchasing, TheMainPathsOfBothFamiliesRunOnTheHost) {
    LanFixture lan;
    ASSERT_TRUE(lan.pair().has_value());
    lan.add_user("pat", "Pat Client", {{"sales", true, true}, {"purchasing", true, true}});
    ASSERT_TRUE(lan.sign_in("pat").has_value());

    // Sales: customer, contact, invoice, payment, statement, schedule.
    EXPECT_EQ(json::write(relayed_ok(lan, "create_customer",
                                     R"({"customer":{"company_name":"Acme","shipping_same_as_billing":true,"tax_exempt":false,"is_active":true}})")),
              "1");
    relayed_ok(lan, "create_customer_contact", R"({"contact":{"customer_id":1,"name":"Sam","is_primary":true}})");
    auto invoice = relayed_ok(lan, "create_invoice",
                              R"({"invoice":{"invoice_number":"","customer_id":1,"invoice_date":"2026-03-02","due_date":"2099-04-01",)"
                              R"("status":"sent","line_items":[{"description":"Work","quantity":2,"unit_price":60}]}})");
    EXPECT_EQ(*invoice.find("invoice_number")->string_if(), "INV-1000");
    relayed_ok(lan, "record_payment", R"({"payment":{"invoice_id":1,"payment_date":"2026-03-10","amount":45}})");
    EXPECT_EQ(json::write(*relayed_ok(lan, "get_invoice", R"({"id":1})").find("balance_due")), "75.0");
    EXPECT_EQ(relayed_ok(lan, "list_customers", "{}").size(), 1u);
    EXPECT_EQ(relayed_ok(lan, "list_invoices", R"({"filter":{"date_from":"2026-03-01","date_to":"2026-03-31"}})").size(), 1u);
    EXPECT_EQ(relayed_ok(lan, "get_statement_customers", R"({"start_date":"2026-03-01","end_date":"2026-03-31"})").size(), 1u);
    relayed_ok(lan, "create_recurring_invoice",
               R"({"recurring":{"customer_id":1,"start_date":"2026-01-01","next_run_date":"2099-01-01",)"
               R"("template_data":"{\"line_items\":[],\"discount_percent\":0}"}})");
    EXPECT_EQ(relayed_ok(lan, "list_recurring_invoices", "{}").size(), 1u);
    EXPECT_TRUE(relayed_ok(lan, "render_invoice_pdf", R"({"invoice_id":1})").string_if());

    // Purchasing: vendor, order received and billed, the bill paid.
    EXPECT_EQ(json::write(relayed_ok(lan, "create_vendor", R"({"vendor":{"company_name":"Paper Co","is_active":true}})")), "1");
    relayed_ok(lan, "create_purchase_order",
               R"({"order":{"po_number":"PO-0001","vendor_id":1,"order_date":"2026-03-01","status":"sent","subtotal":50,)"
               R"("tax_amount":0,"total":50,"line_items":[{"description":"Reams","quantity":10,"unit_price":5,)"
               R"("received_quantity":0,"line_total":50,"line_order":0}]}})");
    const auto line = lan.count("SELECT id FROM purchase_order_line_items");
    relayed_ok(lan, "bill_purchase_order",
               R"({"request":{"purchase_order_id":1,"bill_date":"2026-03-04","due_date":"2026-04-03","receive":true,)"
               R"("lines":[{"line_item_id":)" + std::to_string(line) + R"(,"quantity":10}]}})");
    EXPECT_EQ(relayed_ok(lan, "get_bills_to_pay", "{}").size(), 1u);
    auto paid = relayed_ok(lan, "pay_bills", R"({"request":{"payment_date":"2026-03-06","bills":[{"bill_id":1,"amount":50}]}})");
    EXPECT_EQ(paid.size(), 1u);
    EXPECT_EQ(lan.count("SELECT COUNT(*) FROM bills WHERE status = 'paid' AND created_by = 'Pat Client'"), 1);
    EXPECT_GT(lan.count("SELECT COUNT(*) FROM audit_log WHERE user_id = 'Pat Client'"), 5);
}

TEST(LanSalesPurchasing, AUserWithoutPurchasingIsRefusedItsCommands) {
    LanFixture lan;
    ASSERT_TRUE(lan.pair().has_value());
    lan.add_user("sam", "Sam Sales", {{"sales", true, true}});
    ASSERT_TRUE(lan.sign_in("sam").has_value());
    relayed_ok(lan, "list_customers");
    auto refused = lan.relay("create_vendor", R"({"vendor":{"company_name":"Paper Co","is_active":true}})");
    EXPECT_EQ(LanFixture::err_message(refused), "You don't have access to purchasing.");
    EXPECT_EQ(LanFixture::err_message(lan.relay("list_vendors")), "You don't have access to purchasing.");
    EXPECT_EQ(lan.count("SELECT COUNT(*) FROM vendors"), 0);
}

// A document the host renders with a letter none of its fonts has reaches the
// client with the letters beside its answer, through the host's request loop
// and the client's relay; one whose letters were all drawn carries none.
TEST(LanSalesPurchasing, ARenderedDocumentCarriesTheLettersNoHostFontHas) {
    LanFixture lan;
    ASSERT_TRUE(lan.pair().has_value());
    lan.add_user("pat", "Pat Client", {{"purchasing", true, true}});
    ASSERT_TRUE(lan.sign_in("pat").has_value());
    for (const auto& [payee, letters] : {std::pair<std::string, const char*>{"Dana \xEE\x80\x80 Lopez", "\xEE\x80\x80"},
                                         std::pair<std::string, const char*>{"Dana Lopez", nullptr}}) {
        const auto r = lan.relay("render_check_pdf", R"({"payee":")" + payee + R"(","amount":12.5,"date":"2026-03-05"})");
        ASSERT_NE(r.find("ok"), nullptr) << json::write(r);
        const auto* named = r.find("missing_letters");
        if (letters) {
            ASSERT_NE(named, nullptr) << json::write(r);
            EXPECT_EQ(*named->string_if(), letters);
        } else {
            EXPECT_EQ(named, nullptr) << json::write(r);
        }
    }
}

}  // namespace
}  // namespace qv
