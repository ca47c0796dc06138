// The host's received-payment, returned-check, credit and write-off handlers
// through the remote frame on a migrated company.
#include <gtest/gtest.h>

#include <string>

#include "boundary/news_log.hpp"
#include "boundary/notices.hpp"
#include "models/sales/invoice.hpp"
#include "services/sales/new_invoice.hpp"
#include "support/remote_harness.hpp"

namespace qv {
namespace {

using boundary::kAllAreas;
using test::RemoteHarness;

// Drives payments, returned checks, credits and write-offs as JSON commands from named users, then
// reads the tables and the news log to see what was stored and announced. Invoices are seeded
// straight through the store, so the commands under test start from known balances. The steps
// inside a test build on each other: ids, receipt numbers and balances depend on what ran before,
// so moving one step changes the figures expected later. The count helper gives -1 when the query
// yields no value, which keeps a failed query from passing as a count of zero.
std::int64_t receivables_count(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto n = g->query_row(sql, [](db::Stmt& st) { return st.get_int64(0); });
    return n ? *n : -1;
}

TEST(ReceivablesHandlers, PaymentsReturnsCreditsAndWriteOffs) {
    RemoteHarness h;
    const auto clerk = RemoteHarness::user(kAllAreas, kAllAreas, false, "Cler K", 5);
    h.exec("INSERT INTO customers (company_name) VALUES ('Acme Supply')");
    models::Invoice inv;
    inv.customer_id = 1;
    inv.status = models::InvoiceStatus::Sent;
    inv.invoice_date = "2026-03-01";
    inv.due_date = "2099-03-31";
    models::InvoiceLineItem line;
    line.description = "Work";
    line.quantity = 1;
    line.unit_price = 100;
    inv.line_items.push_back(line);
    ASSERT_TRUE(sales::save_new_invoice(h.db(), inv));

    EXPECT_EQ(h.ok(clerk, "get_open_invoices_for_payment", R"({"customer_id":1})").size(), 1u);
    // Takes in 120 and applies 100 of it, the whole of invoice 1; that is why the returned check
    // further down has exactly one invoice to reopen.
    auto receipt = h.ok(clerk, "receive_customer_payment",
                        R"({"payment":{"customer_id":1,"payment_date":"2026-03-10","amount":120,)"
                        R"("applications":[{"invoice_id":1,"amount":100}]}})");
    EXPECT_EQ(*receipt.find("receipt_number")->string_if(), "PMT-1000");
    EXPECT_EQ(h.ok(clerk, "get_received_payments", "{}").size(), 1u);
    EXPECT_EQ(h.err(clerk, "get_received_payment", R"({"id":9})").code, "not_found");
    // The source type is "received_payment"; the shorter "payment" is turned away as a bad
    // argument rather than as a missing record.
    EXPECT_EQ(h.err(clerk, "record_returned_check", R"({"request":{"source_type":"payment"}})").code, "invalid_args");
    auto back = h.ok(clerk, "record_returned_check",
                     R"({"request":{"source_type":"received_payment","source_id":1,"return_date":"2026-03-20"}})");
    EXPECT_EQ(back.find("reopened_invoice_ids")->size(), 1u);
    // Undoing works once. The second identical call finds no returned check and is refused with a
    // message that says so.
    EXPECT_TRUE(h.ok(clerk, "undo_returned_check", R"({"source_type":"received_payment","source_id":1})").is_null());
    EXPECT_NE(h.err(clerk, "undo_returned_check", R"({"source_type":"received_payment","source_id":1})")
                  .message.find("That check hasn't been returned."),
              std::string::npos);
    // With the payment gone, invoice 1 owes its full 100 again, which is the balance the credit
    // steps below start from.
    EXPECT_TRUE(h.ok(clerk, "delete_received_payment", R"({"id":1})").is_null());

    auto credit = h.ok(clerk, "issue_customer_credit",
                       R"({"credit":{"credit_number":"CC-1","customer_id":1,"credit_date":"2026-03-05","amount":30}})");
    // The reply is the bare id, not an object. The fatal check is needed because the next line
    // dereferences it.
    ASSERT_TRUE(credit.unsigned_if());
    const std::string cid = std::to_string(*credit.unsigned_if());
    EXPECT_EQ(receivables_count(h, "SELECT COUNT(*) FROM customer_credits WHERE created_by = 'Cler K'"), 1);
    EXPECT_TRUE(h.ok(clerk, "apply_customer_credit", R"({"credit_id":)" + cid + R"(,"invoice_id":1,"amount":10})").is_null());
    // An empty list of uses is accepted and changes nothing, as the balance at the end confirms.
    EXPECT_TRUE(h.ok(clerk, "apply_customer_credits", R"({"customer_id":1,"uses":[]})").is_null());
    // Applying 10 and refunding 20 uses up the credit of 30, and a credit used this way can no
    // longer be voided.
    EXPECT_TRUE(h.ok(clerk, "refund_customer_credit",
                     R"({"refund":{"credit_id":)" + cid + R"(,"amount":20,"refund_date":"2026-03-12"}})")
                    .is_null());
    EXPECT_EQ(h.err(clerk, "void_customer_credit", R"({"credit_id":)" + cid + "}").code, "validation");
    auto wo = h.ok(clerk, "write_off_invoice", R"({"request":{"invoice_id":1,"write_off_date":"2026-03-20"}})");
    ASSERT_TRUE(wo.unsigned_if());
    // A write-off is kept as a credit too: the invoice now lists CC-1 and the write-off, and the
    // id returned above is what reverse_write_off takes as its credit_id.
    EXPECT_EQ(h.ok(clerk, "get_invoice_credits", R"({"invoice_id":1})").size(), 2u);
    EXPECT_EQ(h.ok(clerk, "list_customer_credits", R"({"customer_id":null})").size(), 2u);
    EXPECT_TRUE(h.ok(clerk, "reverse_write_off", R"({"credit_id":)" + std::to_string(*wo.unsigned_if()) + "}")
                    .is_null());
    // Only the applied credit is left once the write-off is reversed: 100 - 10 = 90. Multiplying
    // by 100 lets the integer helper compare cents, hence 9000.
    EXPECT_EQ(receivables_count(h, "SELECT balance_due * 100 FROM invoices WHERE id = 1"), 9000);

    // This user has every area in the first set but none in the second, the one that lets a user
    // write, so the write-off must fail. The check accepts any error code that isn't empty.
    const auto reader = RemoteHarness::user(kAllAreas, {}, false, "Rea Der", 6);
    EXPECT_NE(h.err(reader, "write_off_invoice", R"({"request":{"invoice_id":1,"write_off_date":"2026-03-20"}})").code,
              "");
}

// A sent invoice of `amount` for customer 1, dated in March; its id.
std::int64_t receivable_invoice(RemoteHarness& h, double amount) {
    models::Invoice inv;
    inv.customer_id = 1;
    inv.status = models::InvoiceStatus::Sent;
    inv.invoice_date = "2026-03-01";
    inv.due_date = "2099-03-31";
    models::InvoiceLineItem line;
    line.description = "Work";
    line.quantity = 1;
    line.unit_price = amount;
    inv.line_items.push_back(line);
    // A failed save is recorded and gives 0 instead of ending the test, since GoogleTest's fatal
    // assertions can't be used in a function that returns a value.
    auto saved = sales::save_new_invoice(h.db(), inv);
    EXPECT_TRUE(saved);
    return saved && saved->id ? *saved->id : 0;
}

// Turns the notices after the given position into "table id" strings in log order, so that a test
// can compare the whole sequence, including its order and any extra entry.
std::vector<std::string> receivable_notices(RemoteHarness& h, std::uint64_t after) {
    std::vector<std::string> out;
    for (const auto& n : boundary::news_log(h.db()).since(after).after)
        out.push_back(n.table + " " + std::to_string(n.id));
    return out;
}

TEST(ReceivablesHandlers, WorkedFiguresOfPaymentsWriteOffsAndCreditUses) {
    RemoteHarness h;
    const auto clerk = RemoteHarness::user(kAllAreas, kAllAreas, false, "Cler K", 5);
    h.exec("INSERT INTO customers (company_name) VALUES ('Acme Supply')");
    const auto a = receivable_invoice(h, 60);
    const auto b = receivable_invoice(h, 120);

    // Of the 100 received, 60 settles the first invoice and 30 goes to the second, which leaves
    // 100 - 60 - 30 = 10 unapplied and 120 - 30 = 90 owed on the second.
    auto receipt = h.ok(clerk, "receive_customer_payment",
                        R"({"payment":{"customer_id":1,"payment_date":"2026-03-10","amount":100,"applications":[)"
                        R"({"invoice_id":)" + std::to_string(a) + R"(,"amount":60},{"invoice_id":)" + std::to_string(b) +
                            R"(,"amount":30}]}})");
    EXPECT_EQ(json::write(*receipt.find("unapplied_amount")), "10.0");
    EXPECT_EQ(receivables_count(h, "SELECT balance_due * 100 FROM invoices WHERE id = " + std::to_string(b)), 9000);

    const auto c = receivable_invoice(h, 120);
    // One cent above the 120.00 owed is already too much; the message must quote both amounts and
    // the invoice number.
    const auto over = h.err(clerk, "write_off_invoice",
                            R"({"request":{"invoice_id":)" + std::to_string(c) + R"(,"write_off_date":"2026-03-20","amount":120.01}})");
    EXPECT_EQ(over.code, "validation");
    EXPECT_EQ(over.message, "120.01 is more than the 120.00 still owed on invoice INV-1002.");

    std::vector<std::string> ids;
    for (const char* number : {"CC-1", "CC-2"}) {
        auto id = h.ok(clerk, "issue_customer_credit",
                       std::string(R"({"credit":{"credit_number":")") + number +
                           R"(","customer_id":1,"credit_date":"2026-03-05","amount":5}})");
        ASSERT_TRUE(id.unsigned_if());
        ids.push_back(std::to_string(*id.unsigned_if()));
    }
    // Taken after the credits are issued, so the notices of issuing them stay out of the list
    // compared below.
    const auto seen = boundary::news_log(h.db()).since(0).latest;
    EXPECT_TRUE(h.ok(clerk, "apply_customer_credits",
                     R"({"customer_id":1,"uses":[{"credit_id":)" + ids[0] + R"(,"invoice_id":)" + std::to_string(b) +
                         R"(,"amount":5},{"credit_id":)" + ids[1] + R"(,"invoice_id":)" + std::to_string(c) + R"(,"amount":5}]})")
                    .is_null());
    // Each use announces its invoice first and then its credit, and the uses keep the order they
    // were sent in.
    EXPECT_EQ(receivable_notices(h, seen),
              (std::vector<std::string>{"invoices " + std::to_string(b), "customer_credits " + ids[0],
                                        "invoices " + std::to_string(c), "customer_credits " + ids[1]}));
}

// Voiding a credit respects another user's lease, and once allowed it records who did it both on
// the row and in the audit log.
TEST(ReceivablesHandlers, CreditVoidWaitsForItsLeaseAndIsStamped) {
    RemoteHarness h;
    const auto clerk = RemoteHarness::user(kAllAreas, kAllAreas, false, "Cler K", 5);
    const auto other = RemoteHarness::user(kAllAreas, kAllAreas, false, "Oth Er", 6);
    h.exec("INSERT INTO customers (company_name) VALUES ('Acme Supply')");
    auto credit = h.ok(clerk, "issue_customer_credit",
                       R"({"credit":{"credit_number":"CC-1","customer_id":1,"credit_date":"2026-03-05","amount":30}})");
    ASSERT_TRUE(credit.unsigned_if());
    const std::string cid = std::to_string(*credit.unsigned_if());
    const std::string void_args = R"({"credit_id":)" + cid + "}";
    // Matches only if the row is void and carries the second user's name, so a void booked under
    // the user who issued the credit would count as zero.
    const std::string state = "SELECT COUNT(*) FROM customer_credits WHERE id = " + cid +
                              " AND status = 'void' AND updated_by = 'Oth Er'";
    const std::string audited = "SELECT COUNT(*) FROM audit_log WHERE table_name = 'customer_credits' AND record_id = " +
                                cid + " AND action = 'UPDATE' AND user_id IS NOT NULL";

    ASSERT_NE(h.call(clerk, "acquire_lease", R"({"table":"customer_credits","id":)" + cid + "}").find("\"ok\""),
              std::string::npos);
    // The refusal names the lease holder to the other user, and the count after it shows that the
    // refused void left the status alone.
    const auto busy = h.err(other, "void_customer_credit", void_args);
    EXPECT_EQ(busy.code, "record_busy");
    EXPECT_EQ(busy.message, "Cler K is editing this record.");
    EXPECT_EQ(receivables_count(h, "SELECT COUNT(*) FROM customer_credits WHERE status = 'void'"), 0);

    // The holder gives the lease back, and then the very same arguments succeed, so the lease was
    // the only thing in the way.
    h.ok(clerk, "release_lease", R"({"table":"customer_credits","id":)" + cid + "}");
    EXPECT_TRUE(h.ok(other, "void_customer_credit", void_args).is_null());
    EXPECT_EQ(receivables_count(h, state), 1);
    EXPECT_EQ(receivables_count(h, audited), 1);
}

}  // namespace
}  // namespace qv
