// The five sales receipt commands through the real dispatch: replies, the
// audit rows and the argument refusals.
#include <string>

#include <gtest/gtest.h>

#include "lib/app_state.hpp"
#include "support/dispatch_call.hpp"
#include "support/receipt_books.hpp"

namespace qv::test {
namespace {

// Sends the sales receipt commands through the dispatcher and checks the reply bodies, the receipt
// figures and the audit log. The application state shares its database with the test books, so SQL
// run by a test sees what a command has just written. One test follows a receipt from its number
// through creation and reading to voiding, and the other checks that refused calls leave no audit
// rows.
class SalesReceiptCommands : public ::testing::Test {
protected:
    ReceiptBooks books;
    // Refers into books, so it must be declared after it: members are initialized in declaration
    // order.
    LedgerCompany& co = books.company;
    lib::AppState state;

    void SetUp() override { state.database = co.shared(); }
    // Returns the reply unchecked, so each test must look at ok itself before relying on the body.
    lib::CommandReply call(std::string_view name, const std::string& args = "{}") {
        return dispatch_and_wait(state, name, args);
    }
    // The amount and income account are sent as 0, leaving the line to decide the total. Any extra
    // text lands after the lines array, so it must start with a comma.
    std::string receipt_args(const std::string& extra = "") {
        return R"({"receipt":{"customer_id":)" + std::to_string(books.acme) +
               R"(,"receipt_date":"2026-02-10","amount":0,"income_account_id":0,"lines":[{"description":"Box",)"
               R"("quantity":1,"unit_price":100,"tax_rate_id":)" +
               std::to_string(books.r8) + "}]" + extra + "}}";
    }
};

TEST_F(SalesReceiptCommands, CreateGetListVoidWithAuditRows) {
    auto next = call("next_sales_receipt_number");
    ASSERT_TRUE(next.ok) << next.body;
    EXPECT_EQ(next.body, "\"SR-1000\"");

    // Asking for the next number does not use it up: the receipt created here still gets SR-1000.
    auto created = call("create_sales_receipt", receipt_args());
    ASSERT_TRUE(created.ok) << created.body;
    EXPECT_NE(created.body.find(R"("receipt_number":"SR-1000")"), std::string::npos) << created.body;
    // The stored amount comes from the line, not from the 0 sent: 100.00 plus 8.00 tax.
    EXPECT_NE(created.body.find(R"("amount":108.0)"), std::string::npos) << created.body;
    EXPECT_NE(created.body.find(R"("customer_name":"Acme")"), std::string::npos);
    EXPECT_NE(created.body.find(R"("description":"Box")"), std::string::npos);
    const std::string id = std::to_string(co.scalar_int("SELECT MAX(id) FROM sales_receipts"));
    EXPECT_EQ(co.scalar_text("SELECT action || ' ' || record_id || ' ' || COALESCE(old_values, 'none') || ' ' || "
                             "new_values FROM audit_log WHERE table_name = 'sales_receipts'"),
              "INSERT " + id + " none {\"amount\":108.0,\"customer_id\":" + std::to_string(books.acme) + "}");

    auto one = call("get_sales_receipt", R"({"id":)" + id + "}");
    ASSERT_TRUE(one.ok) << one.body;
    EXPECT_NE(one.body.find(R"("tax_amount":8.0)"), std::string::npos) << one.body;

    // The list answers each receipt with an empty lines array; the lines come with the
    // single-receipt command.
    auto list = call("get_sales_receipts", R"({"filter":{}})");
    ASSERT_TRUE(list.ok) << list.body;
    EXPECT_NE(list.body.find(R"("lines":[])"), std::string::npos) << list.body;

    // Voiding twice must succeed both times with the same null reply.
    for (int i = 0; i < 2; ++i) {
        auto v = call("void_sales_receipt", R"({"id":)" + id + "}");
        ASSERT_TRUE(v.ok) << v.body;
        EXPECT_EQ(v.body, "null");
    }
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM audit_log WHERE table_name = 'sales_receipts' AND action = "
                            "'UPDATE' AND old_values = '{}' AND new_values = '{\"action\":\"void\"}'"),
              1);  // the void sent again is not logged again
    EXPECT_EQ(books.trial_difference(), 0.0);
}

TEST_F(SalesReceiptCommands, RefusalsAnswerTheirTexts) {
    // Only the field name is looked for, not the full wording of the refusal.
    auto no_customer = call("create_sales_receipt", R"({"receipt":{"receipt_date":"2026-02-10","amount":1,)"
                                                    R"("income_account_id":1}})");
    EXPECT_FALSE(no_customer.ok);
    EXPECT_NE(no_customer.body.find("customer_id"), std::string::npos) << no_customer.body;

    // The month and day lack their leading zeros, which is enough to refuse the date.
    auto bad_date = call("create_sales_receipt", R"({"receipt":{"customer_id":)" + std::to_string(books.acme) +
                                                     R"(,"receipt_date":"2024-1-5","amount":1,"income_account_id":1}})");
    EXPECT_FALSE(bad_date.ok);
    EXPECT_EQ(bad_date.body, "Validation error: A valid date is required");

    auto missing = call("get_sales_receipt", R"({"id":77})");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.body, "Not found: sales receipt 77 not found");
    auto void_missing = call("void_sales_receipt", R"({"id":77})");
    EXPECT_FALSE(void_missing.ok);
    // Covers all four refusals above, the void of an unknown receipt included.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM audit_log WHERE table_name = 'sales_receipts'"), 0);
}

}  // namespace
}  // namespace qv::test
