// The receive-payment, returned-check, credit and write-off commands through
// the real dispatch: argument keys, reply shapes and the error prefixes.
#include <gtest/gtest.h>

#include <string>

#include "support/sales_company.hpp"

namespace qv::test {
namespace {

// Drives the customer-money commands as JSON requests and checks the replies, the refusal texts
// and the rows and audit records left behind. invoice() supplies the document that each test works
// on, and its id is spliced as text into later requests. Each test is one long story whose steps
// depend on those before them: a payment is received, returned, restored and deleted, or a credit
// is issued, partly used and then refused a void. Literal ids such as 1 and 2 hold only because
// the records are created in that order, so a create call added earlier would shift them.
class ReceivablesCommands : public SalesCommandsTest {
protected:
    std::int64_t acme = 0;
    void SetUp() override {
        SalesCommandsTest::SetUp();
        acme = customer("Acme Supply");
    }
    // The id comes from the table: the row just inserted has the highest one. std::to_string
    // writes six decimals, so a price of 100 is sent as 100.000000.
    std::string invoice(double price) {
        const std::string body = ok(
            "create_invoice", R"({"invoice":{"invoice_number":"","customer_id":)" + std::to_string(acme) +
                                  R"(,"invoice_date":"2026-03-01","due_date":"2099-03-31","status":"sent",)"
                                  R"("line_items":[{"description":"Work","quantity":1,"unit_price":)" +
                                  std::to_string(price) + "}]}}");
        return std::to_string(company.scalar_int("SELECT MAX(id) FROM invoices"));
    }
};

TEST_F(ReceivablesCommands, ReceiveReturnAndUndo) {
    const auto a = invoice(100);
    // The searched text stops right after 100, so it matches whether the balance is written as 100
    // or 100.0.
    EXPECT_NE(ok("get_open_invoices_for_payment", R"({"customerId":)" + std::to_string(acme) + "}").find(R"("balance_due":100)"),
              std::string::npos);
    const std::string receipt = ok("receive_customer_payment",
                                   R"({"payment":{"customer_id":)" + std::to_string(acme) +
                                       R"(,"payment_date":"2026-03-10","amount":120,"applications":[{"invoice_id":)" + a +
                                       R"(,"amount":100}]}})");
    // rfind from position 0 can match only at the very beginning, so this is a starts-with check.
    EXPECT_EQ(receipt.rfind(R"({"id":1,"receipt_number":"PMT-1000")", 0), 0u) << receipt;
    EXPECT_NE(receipt.find(R"("unapplied_amount":20)"), std::string::npos);
    // The invoice's share names the whole payment it came from: 120 received, 100 of it here.
    const std::string shares = ok("get_invoice_payments", R"({"invoiceId":)" + a + "}");
    EXPECT_NE(shares.find(R"("amount":100.0,)"), std::string::npos) << shares;
    EXPECT_NE(shares.find(R"("received_payment_amount":120.0})"), std::string::npos) << shares;
    EXPECT_NE(ok("get_received_payments", "{}").find("PMT-1000"), std::string::npos);
    EXPECT_NE(ok("get_received_payment", R"({"id":1})").find(R"("lines":[{"payment_id":)"), std::string::npos);
    EXPECT_EQ(refused("get_received_payment", R"({"id":9})"), "Not found: Payment 9 not found");
    EXPECT_EQ(refused("receive_customer_payment",
                      R"({"payment":{"customer_id":)" + std::to_string(acme) + R"(,"payment_date":"2026-03-10","amount":0}})"),
              "Validation error: Payment amount must be positive");
    // The return takes the payment back off the invoice it had settled, so that invoice's id is
    // listed as reopened. The request names no fee, hence the two nulls.
    const std::string back = ok("record_returned_check",
                                R"({"request":{"source_type":"received_payment","source_id":1,"return_date":"2026-03-20"}})");
    EXPECT_NE(back.find(R"("reopened_invoice_ids":[)" + a + R"(],"fee_invoice_id":null,"fee_invoice_number":null})"),
              std::string::npos)
        << back;
    // The payment kind is matched with its case, so the capitalised form is refused and the return
    // is still there for the correct call below to undo.
    EXPECT_EQ(refused("undo_returned_check", R"({"sourceType":"Received_Payment","sourceId":1})"),
              "Validation error: Unknown payment kind: Received_Payment");
    EXPECT_EQ(ok("undo_returned_check", R"({"sourceType":"received_payment","sourceId":1})"), "null");
    EXPECT_EQ(ok("delete_received_payment", R"({"id":1})"), "null");
    EXPECT_EQ(count("received_payments"), 0);
}

TEST_F(ReceivablesCommands, CreditsApplicationsRefundsAndWriteOffs) {
    const auto a = invoice(100);
    const std::string credit = R"({"credit":{"credit_number":"CC-1","customer_id":)" + std::to_string(acme) +
                               R"(,"credit_date":"2026-03-05","amount":30}})";
    // The reply is the bare id of the new credit, which the calls below use as creditId 1.
    EXPECT_EQ(ok("issue_customer_credit", credit), "1");
    EXPECT_EQ(refused("issue_customer_credit", credit), "Validation error: Credit number CC-1 is already used");
    EXPECT_NE(ok("get_customer_credit", R"({"creditId":1})").find(R"("lines":[])"), std::string::npos);
    EXPECT_EQ(refused("get_customer_credit", R"({"creditId":7})"), "Not found: credit 7 not found");
    EXPECT_EQ(ok("apply_customer_credit", R"({"creditId":1,"invoiceId":)" + a + R"(,"amount":10})"), "null");
    // An empty list of uses is accepted and applies nothing: the void refusal below still counts
    // only the 10.00 applied above.
    EXPECT_EQ(ok("apply_customer_credits", R"({"customerId":)" + std::to_string(acme) + R"(,"uses":[]})"), "null");
    EXPECT_EQ(ok("refund_customer_credit", R"({"refund":{"credit_id":1,"amount":5,"refund_date":"2026-03-12"}})"),
              "null");
    EXPECT_EQ(refused("void_customer_credit", R"({"creditId":1})"),
              "Validation error: Credit CC-1 has been applied or refunded (10.00 applied, 5.00 refunded). Remove "
              "those first, then void it.");
    // A write-off is kept as a row of customer_credits, so it takes the id after CC-1. It covers
    // what the invoice still owes, 100 less the 10 of credit applied, which is the 90.0 in the
    // audit record below.
    const std::string wo = ok("write_off_invoice", R"({"request":{"invoice_id":)" + a + R"(,"write_off_date":"2026-03-20"}})");
    EXPECT_EQ(wo, "2");
    EXPECT_NE(ok("get_invoice_credits", R"({"invoiceId":)" + a + "}").find(R"("is_write_off":true)"), std::string::npos);
    EXPECT_NE(ok("list_customer_credits", R"({"customerId":null})").find("WO-"), std::string::npos);
    EXPECT_EQ(ok("reverse_write_off", R"({"creditId":2})"), "null");
    // The reversal deleted the row, so a second one finds nothing; the audit log still holds both
    // the insert and the delete.
    EXPECT_EQ(refused("reverse_write_off", R"({"creditId":2})"), "Not found: That write-off no longer exists.");
    EXPECT_EQ(company.scalar_text("SELECT old_values FROM audit_log WHERE table_name = 'customer_credits' AND "
                                  "action = 'DELETE'"),
              R"({"write_off_reversed":true})");
    EXPECT_EQ(company.scalar_text("SELECT new_values FROM audit_log WHERE table_name = 'customer_credits' AND "
                                  "action = 'INSERT' AND record_id = 2"),
              R"({"amount":90.0,"date":"2026-03-20","write_off":"INV-1000"})");
}

}  // namespace
}  // namespace qv::test
