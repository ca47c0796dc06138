// The host's sales receipt, giving donor and payment terms commands through
// the remote frame: bookkeeping, the lease on the customer, grants.
#include <gtest/gtest.h>

#include <string>

#include "db/connection.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

// Reads one value as text from the harness database, so that the tests can compare stored rows
// with what the remote replies claim. The tests send commands as two users who may change sales
// and one who may only read, then check both the reply and the tables. Refused commands are
// followed in places by a query showing that nothing was stored. SQL NULL comes back as the word
// NULL, while a failed query records a test failure and gives an empty string.
std::string office_text(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto v = g->query_row(sql, [](const db::Stmt& st) -> DbResult<std::string> {
        return st.is_null(0) ? std::string("NULL") : st.get_text(0);
    });
    EXPECT_TRUE(v) << sql;
    return v ? *v : std::string();
}

// The first mask grants reading and the second changing, as the reader below shows with an empty
// second mask. Ann and Bob have different ids as well as names, so one can hold a lease against
// the other.
const SessionActor kSalesAnn = RemoteHarness::user(area_bit(Area::Sales), area_bit(Area::Sales), false, "Ann", 5);
const SessionActor kSalesBob = RemoteHarness::user(area_bit(Area::Sales), area_bit(Area::Sales), false, "Bob", 6);
const SessionActor kSalesReader = RemoteHarness::user(area_bit(Area::Sales), kNoAreas, false, "Rita", 7);

TEST(SalesOfficeHandlers, ReceiptsAreTakenListedVoidedAndAudited) {
    RemoteHarness h;
    h.exec("INSERT INTO customers (id, company_name) VALUES (1, 'Acme')");
    const auto stored = h.ok(kSalesAnn, "create_sales_receipt",
                             R"({"receipt":{"customer_id":1,"receipt_date":"2026-02-10","amount":0,)"
                             R"("income_account_id":0,"lines":[{"description":"Box","quantity":1,"unit_price":100}]}})");
    const json::Value* id = stored.find("id");
    // Tests the pointer from find before using it, and stops the test here because each later step
    // needs the receipt's id.
    ASSERT_TRUE(id && id->unsigned_if()) << json::write(stored);
    const std::string rid = std::to_string(*id->unsigned_if());
    // Joins the count and the user in one value; with a count of 1, MAX(user_id) is simply that
    // row's user.
    EXPECT_EQ(office_text(h, "SELECT COUNT(*) || ':' || MAX(user_id) FROM audit_log WHERE table_name = "
                             "'sales_receipts' AND record_id = " + rid),
              "1:Ann");
    EXPECT_EQ(h.ok(kSalesReader, "get_sales_receipts").size(), 1u);
    EXPECT_EQ(h.err(kSalesReader, "void_sales_receipt", "{\"id\":" + rid + "}").code, "not_permitted");
    EXPECT_EQ(h.err(kSalesAnn, "create_sales_receipt", "{}").message, "missing field `receipt`");

    // Bob voids a receipt that Ann made: the right to change sales is enough, and authorship does
    // not matter.
    EXPECT_TRUE(h.ok(kSalesBob, "void_sales_receipt", "{\"id\":" + rid + "}").is_null());
    // A voided receipt leaves the default list but stays stored, as the include_void filter shows
    // next.
    EXPECT_EQ(h.ok(kSalesReader, "get_sales_receipts").size(), 0u);
    EXPECT_EQ(h.ok(kSalesReader, "get_sales_receipts", R"({"filter":{"include_void":true}})").size(), 1u);
    // Compares only the kind of the reply with that of an empty array, so this checks the shape
    // and not which donors are listed.
    EXPECT_EQ(h.ok(kSalesReader, "get_giving_donors", R"({"start_date":"2026-01-01","end_date":"2026-12-31"})").kind(),
              json::Value::array().kind());
    EXPECT_EQ(h.err(kSalesReader, "get_giving_donors", R"({"start_date":"2026-01-01"})").code, "invalid_args");
}

// The value given in return that a client's receipt states is stored with it,
// read back with it, and left out of the donor's gifts; a value beyond the
// receipt's amount is refused in words and stores nothing.
TEST(SalesOfficeHandlers, AReceiptCarriesTheValueGivenInReturn) {
    RemoteHarness h;
    h.exec("INSERT INTO customers (id, company_name) VALUES (1, 'Acme')");
    // Splices the value in as a bare JSON number. The receipt states amount 0, and its one line of
    // 1 x 100 supplies the real amount.
    const auto receipt = [](const char* value) {
        return std::string(R"({"receipt":{"customer_id":1,"receipt_date":"2026-02-10","amount":0,)"
                           R"("income_account_id":0,"goods_services_value":)") + value +
               R"(,"lines":[{"description":"Gala ticket","quantity":1,"unit_price":100}]}})";
    };
    const auto stored = h.ok(kSalesAnn, "create_sales_receipt", receipt("40"));
    const json::Value* value = stored.find("goods_services_value");
    ASSERT_TRUE(value) << json::write(stored);
    EXPECT_EQ(json::write(*value), "40.0");
    EXPECT_EQ(office_text(h, "SELECT goods_services_value FROM sales_receipts"), "40.0");
    const auto donors = h.ok(kSalesReader, "get_giving_donors", R"({"start_date":"2026-01-01","end_date":"2026-12-31"})");
    ASSERT_EQ(donors.size(), 1u);
    ASSERT_TRUE(donors.array_if());
    // The gift is the receipt's 100 less the 40 given in return, so 60.
    EXPECT_EQ(json::write(*donors.array_if()->front().find("total")), "60.0");

    // One cent over the limit. The limit of 100.00 comes from the lines, not from the 0 sent as
    // the amount.
    const auto refused = h.err(kSalesAnn, "create_sales_receipt", receipt("100.01"));
    EXPECT_NE(refused.message.find("between 0.00 and the receipt's amount, 100.00"), std::string::npos)
        << refused.message;
    // The single row is the first receipt, so the refused one left nothing.
    EXPECT_EQ(office_text(h, "SELECT COUNT(*) FROM sales_receipts"), "1");
}

TEST(SalesOfficeHandlers, PaymentTermsWaitForTheCustomersLeaseAndAreStamped) {
    RemoteHarness h;
    h.exec("INSERT INTO customers (id, company_name, payment_terms) VALUES (1, 'Acme', 30)");
    // Bob must hold the lease before Ann tries, or her change would go through and there would be
    // no refusal to check.
    ASSERT_NE(h.call(kSalesBob, "acquire_lease", R"({"table":"customers","id":1})").find("\"ok\""), std::string::npos);
    const auto busy = h.err(kSalesAnn, "set_customer_payment_terms", R"({"customer_id":1,"terms":45})");
    EXPECT_EQ(busy.code, "record_busy");
    EXPECT_EQ(busy.message, "Bob is editing this record.");
    EXPECT_EQ(office_text(h, "SELECT payment_terms FROM customers WHERE id = 1"), "30");

    // The holder's own lease does not block him, and the same arguments that were refused for Ann
    // now succeed.
    EXPECT_TRUE(h.ok(kSalesBob, "set_customer_payment_terms", R"({"customer_id":1,"terms":45})").is_null());
    EXPECT_EQ(office_text(h, "SELECT payment_terms || '/' || updated_by FROM customers WHERE id = 1"), "45/Bob");
    EXPECT_EQ(h.err(kSalesAnn, "set_customer_payment_terms", R"({"customer_id":1,"terms":-1})").message,
              "Payment terms cannot be negative");
    EXPECT_EQ(h.err(kSalesAnn, "set_customer_payment_terms", R"({"customer_id":1})").message,
              "missing field `terms`");
    // The terms are valid here, so the refusal comes from the missing right to change sales and
    // not from the arguments.
    EXPECT_EQ(h.err(kSalesReader, "set_customer_payment_terms", R"({"customer_id":1,"terms":10})").code,
              "not_permitted");
}

}  // namespace
}  // namespace qv::boundary
