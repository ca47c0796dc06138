// Received payments: numbering, the spread over invoices with the rest on
// account, the checks and their texts, the deposit account, the list, the
// removal refusals in order, a failing credit use rolling the receipt back,
// and two payments at once against one invoice.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "models/sales/customer_credit.hpp"
#include "models/sales/return_check.hpp"
#include "services/sales/received_payments.hpp"
#include "services/sales/returned_checks.hpp"
#include "support/receivables_company.hpp"

namespace qv::test {
namespace {

// Sends whole payments through the public receive, read and delete calls and checks both the
// returned receipt and the rows behind it. Invoices and credits are set up through the company
// helper, and states such as a bounced check or a deposit are written straight into the tables.
// Refusals are compared by their text, followed where it matters by counts showing that nothing
// was stored. The last test runs two payments on separate threads over the same database.
class ReceivedPayments : public ::testing::Test {
protected:
    ReceivablesCompany co;
    // Expects a refusal and returns its text. A payment that is stored by mistake fails here and
    // also yields "<stored>", so the caller's comparison shows what happened.
    std::string refusal(const models::NewReceivedPayment& p) {
        auto r = sales::receive_customer_payment(co.db(), p);
        EXPECT_FALSE(r);
        return r ? std::string("<stored>") : r.error().message();
    }
};

TEST_F(ReceivedPayments, SpreadsOverInvoicesAndKeepsTheRestOnAccount) {
    auto [a, na] = co.sent(60);
    auto [b, nb] = co.sent(50);
    // 60 clears the first invoice, 30 leaves 20 owed on the second, and the remaining 100 - 90 =
    // 10 becomes the customer's credit.
    auto r = co.receive(co.payment(100, {{a, 60}, {b, 30}}));
    EXPECT_EQ(r.receipt_number, "PMT-1000");
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_DOUBLE_EQ(r.lines[1].amount, 30);
    EXPECT_DOUBLE_EQ(r.unapplied_amount, 10);
    EXPECT_DOUBLE_EQ(r.credit_remaining, 10);
    EXPECT_EQ(co.scalar_text("SELECT credit_number || ' ' || notes FROM customer_credits"),
              "PMT-1000 Unapplied from payment PMT-1000");
    EXPECT_EQ(co.scalar_text("SELECT description FROM journal_entries WHERE id = " + std::to_string(*r.journal_entry_id)),
              "PMT-1000 from Acme Supply: " + na + ", " + nb + ", 10.00 on account");
    EXPECT_EQ(co.status(a), "paid");
    EXPECT_EQ(co.status(b), "partial");
    EXPECT_EQ(co.scalar_text("SELECT entry_number FROM journal_entries WHERE id = " + std::to_string(*r.journal_entry_id))
                  .substr(0, 3),
              "JE-");
    co.expect_books_agree("spread");

    // The stored receipts end at PMT-1000, but the new credit's number is higher, so the next
    // receipt is 1501.
    co.plain_credit("PMT-1500", 5);
    auto all_on_account = co.receive(co.payment(25));
    EXPECT_EQ(all_on_account.receipt_number, "PMT-1501");
    EXPECT_DOUBLE_EQ(all_on_account.unapplied_amount, 25);
    EXPECT_TRUE(all_on_account.lines.empty());
}

TEST_F(ReceivedPayments, ChecksTheApplicationsInOrder) {
    auto [a, na] = co.sent(100);
    auto [b, nb] = co.sent(100);
    // Lower case on purpose: the accepted payment at the end of this test pays this invoice, which
    // shows that the currency comparison ignores case.
    co.exec("UPDATE invoices SET currency_code = 'usd' WHERE id = " + std::to_string(b));
    auto [eur, neur] = co.sent(100);
    co.exec("UPDATE invoices SET currency_code = 'EUR' WHERE id = " + std::to_string(eur));
    const std::int64_t credit = co.plain_credit("CM-1", 60);
    struct ReceiptRefusalCase {
        models::NewReceivedPayment p;
        std::string message;
    };
    // Neither part is too much alone: 50 is within the 100 owed and 60 is the whole of the credit.
    // Together they make 110, so the check has to add cash and credit per invoice.
    auto with_credit = co.payment(50, {{a, 50}});
    with_credit.credit_uses = {{credit, a, 60}};
    auto negative_use = co.payment(50, {{a, 50}});
    negative_use.credit_uses = {{credit, a, -0.01}};
    // The amounts are chosen so that the named check is the one that trips. 100.01 comes with a
    // payment of 200, so it exceeds the invoice but not the money received; 60 + 40.02 fits each
    // invoice's 100 but not the 100.00 received.
    const ReceiptRefusalCase cases[] = {
        {co.payment(0.004), "Payment amount must be positive"},
        {co.payment(100, {{a, 10}, {a, 20}}), "The same invoice is listed twice"},
        {co.payment(100, {{a, -1}}), "An amount applied to an invoice can't be negative"},
        {co.payment(100, {{999, 1}}), "Invoice 999 no longer exists"},
        {co.payment(100, {{eur, 10}}),
         "Invoice " + neur + " is in EUR. Record its payment on the invoice, so the exchange difference posts."},
        {co.payment(200, {{a, 100.01}}), "100.01 is more than the 100.00 still owed on invoice " + na},
        {negative_use, "A credit used can't be negative"},
        {with_credit, "50.00 paid and 60.00 of credit is more than the 100.00 still owed on invoice " + na},
        {co.payment(100, {{a, 60}, {b, 40.02}}), "The invoices take 100.02, more than the 100.00 received"},
    };
    for (const auto& k : cases) EXPECT_EQ(refusal(k.p), k.message);
    auto stranger = co.payment(10);
    stranger.customer_id = 999;
    EXPECT_EQ(refusal(stranger), "Choose the customer who paid");
    EXPECT_EQ(co.count("received_payments"), 0);
    // The filter leaves out the entries that the sent invoices posted themselves.
    EXPECT_EQ(co.count("journal_entries", "source_type = 'received_payment'"), 0);

    // 0.004 is dropped, a second 0 for the same invoice is no duplicate, the
    // home currency in lower case is home.
    auto r = co.receive(co.payment(100, {{a, 0.004}, {a, 60}, {a, 0}, {b, 40.004}}));
    ASSERT_EQ(r.lines.size(), 2u);
    // 40.004 is rounded to 40, so 60 + 40 uses up the 100 exactly. No credit is made for the rest,
    // which is why credit_id is empty.
    EXPECT_DOUBLE_EQ(r.lines[1].amount, 40);
    EXPECT_EQ(r.credit_id, std::nullopt);
}

TEST_F(ReceivedPayments, DepositAccountAndList) {
    auto [a, na] = co.sent(100);
    const auto bank = co.bank_account("Savings", co.account("1020"));
    auto p = co.payment(40, {{a, 40}});
    p.bank_account_id = bank;
    // Both a bank account and undeposited funds are given; undeposited funds wins, the bank
    // account is dropped from the receipt, and 1050 is debited.
    p.to_undeposited_funds = true;
    // A reference of blanks alone is stored as none.
    p.reference_number = "  ";
    auto r = co.receive(p);
    EXPECT_EQ(r.bank_account_id, std::nullopt);
    EXPECT_TRUE(r.to_undeposited_funds);
    EXPECT_EQ(r.reference_number, std::nullopt);
    EXPECT_EQ(co.entry_lines(*r.journal_entry_id), (std::vector<std::string>{"1050:40.00:0.00", "1100:0.00:40.00"}));
    p.to_undeposited_funds = false;
    auto banked = co.receive(p);
    EXPECT_EQ(banked.bank_account_id, bank);
    EXPECT_EQ(co.entry_lines(*banked.journal_entry_id)[0], "1020:40.00:0.00");
    // Two receipts exist by now. A last argument of 0 still returns one, and it is the later of
    // the two.
    auto one = sales::get_received_payments(co.db(), std::nullopt, 0);
    ASSERT_TRUE(one);
    ASSERT_EQ(one->size(), 1u);
    EXPECT_EQ((*one)[0].id, banked.id);
    EXPECT_EQ((*one)[0].lines.size(), 1u);
    auto missing = sales::get_received_payment(co.db(), 999);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "Payment 999 not found");
}

TEST_F(ReceivedPayments, RemovalRefusalsInOrder) {
    auto [a, na] = co.sent(100);
    auto r = co.receive(co.payment(70, {{a, 50}}));
    const std::string id = std::to_string(r.id);
    // Each call really attempts the removal, so a refusal must leave the receipt whole for the
    // next step to work.
    auto refusal_of = [&] {
        auto d = sales::delete_received_payment(co.db(), r.id);
        return d ? std::string("<removed>") : d.error().message();
    };
    // The bounce and the deposit are in place together, so the first message shows that the bounce
    // is checked first. The states after that are set one at a time, each cleared before the next.
    co.exec("UPDATE received_payments SET bounced_at = '2026-03-20' WHERE id = " + id);
    co.exec("INSERT INTO deposits (deposit_number, bank_account_id, deposit_date, total) VALUES ('DEP-9', " +
            std::to_string(co.bank_account("Checking", co.account("1010"))) + ", '2026-03-11', 70)");
    co.exec("UPDATE received_payments SET deposit_id = (SELECT MAX(id) FROM deposits) WHERE id = " + id);
    EXPECT_EQ(refusal_of(), "PMT-1000 was returned by the bank. Undo the return first if the payment itself was entered wrong.");
    co.exec("UPDATE received_payments SET bounced_at = NULL WHERE id = " + id);
    EXPECT_EQ(refusal_of(), "Payment PMT-1000 was taken to the bank in deposit DEP-9. Delete that deposit first, then "
                            "remove the payment.");
    co.exec("UPDATE received_payments SET deposit_id = NULL WHERE id = " + id);
    // The payment left 70 - 50 = 20 on account; once 5 of it is used, taking the receipt away
    // would leave that use without its source.
    co.exec("UPDATE customer_credits SET applied_amount = 5");
    EXPECT_EQ(refusal_of(), "Part of what PMT-1000 left on account has since been applied to an invoice or refunded, "
                            "so the payment can't be removed.");
    co.exec("UPDATE customer_credits SET applied_amount = 0");
    co.exec("UPDATE payments SET voided_at = '2026-03-12' WHERE received_payment_id = " + id);
    EXPECT_EQ(refusal_of(), "Invoice " + na + " was voided after PMT-1000 paid it, and the void refunded that part. "
                            "The payment can't be removed now.");
    co.exec("UPDATE payments SET voided_at = NULL");
    co.close_through("2026-03-31");
    EXPECT_NE(refusal_of().find("so removing a payment dated Mar 10, 2026 is not allowed"), std::string::npos);
    co.close_through("");
    EXPECT_EQ(refusal_of(), "<removed>");
    // Counts can't be negative, so a sum of 0 means each of the three tables is empty.
    EXPECT_EQ(co.count("received_payments") + co.count("payments") + co.count("customer_credits"), 0);
    EXPECT_EQ(co.status(a), "sent");
    co.expect_books_agree("removed");
    EXPECT_EQ(co.count("audit_log", "table_name = 'received_payments' AND action = 'DELETE'"), 1);
}

TEST_F(ReceivedPayments, FailingCreditUseRollsTheReceiptBack) {
    auto [a, na] = co.sent(100);
    const std::int64_t credit = co.plain_credit("CM-1", 20);
    auto p = co.payment(50, {{a, 50}});
    // 50 + 25 is within the 100 owed, so the invoice check passes and the failure comes from the
    // credit, which has just 20 left.
    p.credit_uses = {{credit, a, 25}};
    EXPECT_EQ(refusal(p), "CM-1 on invoice " + na + ": Amount exceeds the credit's remaining balance");
    EXPECT_EQ(co.count("received_payments") + co.count("payments"), 0);
    EXPECT_EQ(co.count("journal_entries"), 1);  // the invoice's own
    p.credit_uses = {{credit, a, 20}};
    auto r = co.receive(p);
    // The refused attempt used up no number: the receipt gets the first one of the series.
    EXPECT_EQ(r.receipt_number, "PMT-1000");
    // 100 - 50 paid - 20 of credit.
    EXPECT_DOUBLE_EQ(co.owed(a), 30);
}

TEST_F(ReceivedPayments, TwoPaymentsAtOnceCannotOverpayOneInvoice) {
    auto [a, na] = co.sent(100);
    // Atomic because both threads may add to it.
    std::atomic<int> stored{0};
    auto pay = [&] {
        // 60 + 60 is more than the 100 owed. Each payment fits alone, so the balance check and the
        // write must not interleave with the other thread's; the loser gets an error and is not
        // counted.
        if (sales::receive_customer_payment(co.db(), co.payment(60, {{a, 60}}))) ++stored;
    };
    std::thread t1(pay), t2(pay);
    t1.join();
    t2.join();
    EXPECT_EQ(stored.load(), 1);
    EXPECT_DOUBLE_EQ(co.owed(a), 40);
}

}  // namespace
}  // namespace qv::test
