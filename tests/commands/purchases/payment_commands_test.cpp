// The bill payment, pay-bills and vendor credit commands through the real
// dispatch: replies in their JSON shapes, the checks' texts, argument errors
// and the audit rows.
#include <gtest/gtest.h>

#include <string>

#include "lib/app_state.hpp"
#include "support/dispatch_call.hpp"
#include "support/payables_company.hpp"

namespace qv::test {
namespace {

// Sends payment, pay-bills and vendor credit commands through the dispatcher and compares the JSON
// replies and error texts, in full or by fragment, then reads stored rows back with SQL. The
// company object and the dispatch state share one database, so what a command writes is visible to
// the direct queries. Inside a test the statements form a chain: the id answered by one command is
// spliced into the arguments of the next, and later expectations count on the amounts left by
// earlier steps. Their order therefore matters.
class PaymentCommands : public ::testing::Test {
protected:
    PayablesCompany co;
    lib::AppState state;
    void SetUp() override { state.database = co.shared(); }

    // Reports a refusal without stopping the test and still returns the body. After such a failure
    // a caller that splices the result as an id sends malformed arguments, so the first reported
    // failure is the one to read.
    std::string ok(std::string_view name, const std::string& args = "{}") {
        auto r = dispatch_and_wait(state, name, args);
        EXPECT_TRUE(r.ok) << name << " " << args << ": " << r.body;
        return r.body;
    }
    // Returns the body even when the command unexpectedly succeeds, so the caller's comparison
    // then fails as well and shows what was answered.
    std::string refused(std::string_view name, const std::string& args = "{}") {
        auto r = dispatch_and_wait(state, name, args);
        EXPECT_FALSE(r.ok) << name << " " << args << " succeeded: " << r.body;
        return r.body;
    }
};

TEST_F(PaymentCommands, ABillPaymentIsRecordedListedAndRemovedWithItsAuditRows) {
    // Kept as text because the id is only spliced into JSON and converted back once, for the
    // balance check.
    const auto bill = std::to_string(co.open_bill(co.acme, "B-1", 100.0));
    // Both refusals come before the valid payment. The audit query further down filters by table
    // name alone, so a row logged by a refused call would fall under it too.
    EXPECT_EQ(refused("record_bill_payment", R"({"payment":{"bill_id":)" + bill +
                                                 R"(,"payment_date":"2026-03-05","amount":0}})"),
              "Validation error: Payment amount must be greater than zero");
    EXPECT_EQ(refused("record_bill_payment", R"({"payment":{"bill_id":)" + bill +
                                                 R"(,"payment_date":"","amount":5}})"),
              "Validation error: Payment date cannot be empty");
    // The reply is the bare payment id. The discount of 1 is accepted with the amount, yet the
    // audit text checked next carries only the amount and the bill.
    const auto id = ok("record_bill_payment", R"({"payment":{"bill_id":)" + bill +
                                                  R"(,"payment_date":"2026-03-05","amount":40,"discount_amount":1}})");
    EXPECT_EQ(co.scalar_text("SELECT action || ' ' || new_values FROM audit_log WHERE table_name = 'bill_payments'"),
              R"(INSERT {"amount":40.0,"bill_id":)" + bill + "}");
    const auto listed = ok("get_bill_payments", R"({"billId":)" + bill + "}");
    // Matches the leading fields as one run, which fixes their order and the 40.0 number format
    // but leaves the fields after them open.
    EXPECT_NE(listed.find(R"("id":)" + id + R"(,"bill_id":)" + bill + R"(,"payment_date":"2026-03-05","amount":40.0)"),
              std::string::npos)
        << listed;
    EXPECT_EQ(ok("get_bill_discount_offer", R"({"billId":)" + bill + "}"), "null");
    EXPECT_EQ(ok("delete_bill_payment", R"({"paymentId":)" + id + "}"), "null");
    // The full 100 is owed again, so removing the payment gives back the discount of 1 as well as
    // the 40 paid.
    EXPECT_EQ(co.stored(std::stoll(bill)).balance_due, 100.0);
    // A repeated delete has to be told that the payment is gone; answering null again would hide a
    // stale id.
    EXPECT_EQ(refused("delete_bill_payment", R"({"paymentId":)" + id + "}"),
              "Not found: Bill payment " + id + " not found");
    EXPECT_NE(refused("delete_bill_payment", "{}").find("missing required key paymentId"), std::string::npos);
}

TEST_F(PaymentCommands, PayBillsAnswersItsPaymentsAndTheListsReadThemBack) {
    const auto bill = std::to_string(co.open_bill(co.acme, "B-1", 100.0));
    // A null vendorId is accepted as an argument, and the whole reply is compared, so an extra
    // bill or a renamed key fails here.
    const auto open = ok("get_bills_to_pay", R"({"vendorId":null})");
    EXPECT_EQ(open, R"([{"id":)" + bill + R"(,"bill_number":"B-1","vendor_id":)" + std::to_string(co.acme) +
                        R"(,"vendor_name":"Acme Supply","bill_date":"2026-03-01","due_date":"2026-03-01",)"
                        R"("total":100.0,"balance_due":100.0,"discount":null,"foreign_currency":null}])");
    // Each entry of bills is a pair of bill id and amount, so this pays 60 of the 100 owed and
    // starts the check numbers at 77.
    const auto paid = ok("pay_bills", R"({"request":{"payment_date":"2026-03-05","bank_account_id":)" +
                                          std::to_string(co.bank) + R"(,"first_check_number":"77","bills":[[)" + bill +
                                          R"(,60]]}})");
    EXPECT_NE(paid.find(R"("payment_number":"BP-1000")"), std::string::npos) << paid;
    EXPECT_NE(paid.find(R"("check_number":"77","bank_account_id":)" + std::to_string(co.bank) +
                        R"(,"bank_account_name":"Operating")"),
              std::string::npos)
        << paid;
    // Needs no WHERE because the run above paid one bill and made one payment.
    const auto vp = co.scalar_int("SELECT id FROM vendor_payments");
    // Strips the brackets from a one-element list: a reply of 102 characters gives the 100 from
    // index 1. The length is taken from the pay_bills reply, so this also needs that reply and the
    // list to be equally long.
    EXPECT_EQ(ok("get_vendor_payment", R"({"id":)" + std::to_string(vp) + "}"),
              ok("get_vendor_payments", R"({"limit":5})").substr(1, paid.size() - 2));
    EXPECT_EQ(refused("pay_bills", R"({"request":{"payment_date":"2026-03-05","bills":[]}})"),
              "Validation error: Choose at least one bill to pay");
    EXPECT_EQ(ok("delete_vendor_payment", R"({"id":)" + std::to_string(vp) + "}"), "null");
    // The refused empty run came between the two logged actions, so exactly INSERT,DELETE also
    // shows that it left no audit row.
    EXPECT_EQ(co.scalar_text("SELECT group_concat(action, ',') FROM audit_log WHERE table_name = 'vendor_payments'"),
              "INSERT,DELETE");
}

TEST_F(PaymentCommands, VendorCreditsAndPrepaymentsThroughTheirCommands) {
    const auto bill = std::to_string(co.open_bill(co.acme, "B-1", 100.0));
    const auto vendor = std::to_string(co.acme);
    const auto credit = ok("issue_vendor_credit", R"({"credit":{"credit_number":"VC-123456","vendor_id":)" + vendor +
                                                      R"(,"credit_date":"2026-03-02","amount":40}})");
    EXPECT_EQ(ok("apply_vendor_credit", R"({"creditId":)" + credit + R"(,"billId":)" + bill + R"(,"amount":15})"),
              "null");
    // 40 credited less 15 applied leaves 25.00, so a refund of 30 is refused, and the text
    // accounts for both the applied and the refunded part.
    EXPECT_EQ(refused("refund_vendor_credit", R"({"creditId":)" + credit + R"(,"amount":30,"refundDate":"2026-03-09"})"),
              "Validation error: Only 25.00 of this credit is still outstanding — 15.00 has been applied to bills "
              "and 0.00 already refunded.");
    const auto pre = ok("record_vendor_prepayment", R"({"prepayment":{"vendor_id":)" + vendor +
                                                        R"(,"date":"2026-03-03","amount":12.5,"bank_account_id":)" +
                                                        std::to_string(co.bank) + "}}");
    const auto list = ok("list_vendor_credits", R"({"vendorId":)" + vendor + "}");
    // Position 1 is right behind the opening bracket, so the prepayment must be the first item of
    // the list it shares with ordinary credits.
    EXPECT_EQ(list.find(R"({"id":)" + pre + R"(,"credit_number":"PRE-1001")"), 1u) << list;
    EXPECT_NE(list.find(R"("credit_number":"VC-123456","vendor_id":)" + vendor +
                        R"(,"vendor_name":"Acme Supply","credit_date":"2026-03-02","amount":40.0,"applied_amount":15.0)"),
              std::string::npos)
        << list;
    EXPECT_EQ(ok("void_vendor_prepayment", R"({"creditId":)" + pre + "}"), "null");
    // This id exists but belongs to an ordinary credit, so the refusal is about its kind; the
    // unknown id 999 gets the not-found text instead.
    EXPECT_EQ(refused("void_vendor_prepayment", R"({"creditId":)" + credit + "}"),
              "Validation error: Only a prepayment can be voided here.");
    EXPECT_EQ(refused("void_vendor_prepayment", R"({"creditId":999})"), "Not found: vendor credit 999 not found");
}


// A bill paid from the bill list (its own payment) and one paid by Pay Bills
// both name the vendor and the check number on the bank's register.
TEST_F(PaymentCommands, TheRegisterNamesThePayeeAndCheckOfEveryBillPayment) {
    const auto listed = std::to_string(co.open_bill(co.acme, "B-1", 100.0));
    const auto run = std::to_string(co.open_bill(co.acme, "B-2", 50.0));
    const std::string bank = std::to_string(co.bank);
    ok("record_bill_payment", R"({"payment":{"bill_id":)" + listed + R"(,"payment_date":"2026-03-05","amount":40,)"
                              R"("payment_method":"check","reference_number":"1201","bank_account_id":)" + bank + "}}");
    ok("pay_bills", R"({"request":{"payment_date":"2026-03-06","bank_account_id":)" + bank +
                        R"(,"payment_method":"check","first_check_number":"1202","bills":[[)" + run + R"(,50]]}})");
    // A limit of 0 must not give an empty page, since both checks are looked up in this one reply.
    const auto page = ok("get_bank_register", R"({"bankAccountId":)" + bank + R"(,"limit":0})");
    for (const char* check : {"1201", "1202"}) {
        const auto at = page.find(std::string(R"("reference":")") + check + '"');
        // Has to stop the test: with npos the backward search below would start at the end of the
        // page and pick the last entry.
        ASSERT_NE(at, std::string::npos) << check << ": " << page;
        // Cuts out the one register entry around the check number, counting on journal_entry_id
        // being the first key of an entry. Searching the whole page would let the payee of one
        // check stand in for a missing payee on the other.
        const auto line_start = page.rfind("{\"journal_entry_id\"", at);
        const auto line_end = page.find("{\"journal_entry_id\"", at);
        // The last entry has no successor to stop at, so it runs to the end of the page.
        const std::string line = page.substr(line_start, line_end == std::string::npos ? std::string::npos : line_end - line_start);
        EXPECT_NE(line.find(R"("payee":"Acme Supply")"), std::string::npos) << check << ": " << line;
    }
}
}  // namespace
}  // namespace qv::test
