// Returned checks: a received payment over two invoices with a rest on
// account, the bank it comes back out of, a single payment with the bank's
// and the customer's fees, the refusals, the closed period, the undo, the
// payment kinds, and one check returned twice at once.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "models/sales/return_check.hpp"
#include "services/sales/invoice_payments.hpp"
#include "services/sales/returned_checks.hpp"
#include "support/receivables_company.hpp"

namespace qv::test {
namespace {

// Fixture for the returned-check tests. Its helpers build requests and flatten service results
// into one string, so a refusal's exact wording and a success can both be checked with a plain
// string comparison. The tests go through the sales services, and use direct SQL where they need a
// state set up by hand, such as a deposit or a void mark.
class ReturnedChecks : public ::testing::Test {
protected:
    ReceivablesCompany co;
    // Dates the return 2026-03-20, after the payments made by paid() on 2026-03-05 and inside the
    // period that a later test closes through 2026-03-31. The defaults ask for no fees.
    models::ReturnCheck request(const std::string& kind, std::int64_t id, double bank_fee = 0,
                                std::optional<std::int64_t> fee_account = std::nullopt, double customer_fee = 0) {
        return {kind, id, "2026-03-20", bank_fee, fee_account, customer_fee};
    }
    // Not a dry run: when the service accepts the request, the return is written and stays in the
    // books for the checks that follow.
    std::string refusal(const models::ReturnCheck& r) {
        auto out = sales::record_returned_check(co.db(), r);
        return out ? std::string("<returned>") : out.error().message();
    }
    std::string undo_refusal(const std::string& kind, std::int64_t id) {
        auto out = sales::undo_returned_check(co.db(), kind, id);
        return out ? std::string("<undone>") : out.error().message();
    }
    // Inserts the deposit row directly, numbered from the current row count. The total is fixed at
    // 1 and doesn't follow the payment; what matters here is which bank account the deposit names.
    std::int64_t deposit(std::int64_t bank) {
        co.exec("INSERT INTO deposits (deposit_number, bank_account_id, deposit_date, total) VALUES ('DEP-" +
                std::to_string(co.count("deposits") + 1) + "', " + std::to_string(bank) + ", '2026-03-11', 1)");
        return co.scalar_int("SELECT MAX(id) FROM deposits");
    }
    // A single payment recorded on the invoice, to checking.
    models::Payment paid(std::int64_t invoice, double amount, const std::string& reference = "") {
        models::Payment p;
        p.invoice_id = invoice;
        p.payment_date = "2026-03-05";
        p.amount = amount;
        p.payment_method = "check";
        if (!reference.empty()) p.reference_number = reference;
        auto r = sales::record_invoice_payment(co.db(), p);
        // An ASSERT macro returns void and so can't be used in a function that returns a Payment.
        // EXPECT records the failure and carries on, which is why the return below still has to
        // handle a failed result.
        EXPECT_TRUE(r) << (r ? "" : r.error().message());
        return r ? *r : p;
    }
};

TEST_F(ReturnedChecks, ReceivedPaymentOverTwoInvoices) {
    auto [a, na] = co.sent(250);
    auto [b, nb] = co.sent(200);
    // 250 + 200 leaves 50 of the 500 unapplied; that rest is the customer credit checked further
    // down.
    auto p = co.payment(500, {{a, 250}, {b, 200}});
    p.reference_number = "1042";
    p.to_undeposited_funds = true;
    auto r = co.receive(p);
    EXPECT_EQ(refusal(request("received_payment", r.id)),
              "PMT-1000 is still waiting in Undeposited Funds, so it never reached the bank. Remove it instead.");
    // Savings posts to 1020, not the 1010 that single payments use, so the entry below shows that
    // the money comes back out of the bank the deposit went to.
    const auto savings = co.bank_account("Savings", co.account("1020"));
    co.exec("UPDATE received_payments SET deposit_id = " + std::to_string(deposit(savings)) +
            " WHERE id = " + std::to_string(r.id));
    auto out = sales::record_returned_check(co.db(), request("received_payment", r.id));
    ASSERT_TRUE(out) << out.error().message();
    EXPECT_EQ(out->reopened_invoice_ids, (std::vector<std::int64_t>{a, b}));
    // Lines read account:debit:credit. The receivable is debited for the whole 500, the 50 on
    // account included, not just the 450 that was applied.
    EXPECT_EQ(co.entry_lines(out->journal_entry_id),
              (std::vector<std::string>{"1100:500.00:0.00", "1020:0.00:500.00"}));
    EXPECT_EQ(co.scalar_text("SELECT description || '|' || source_type FROM journal_entries WHERE id = " +
                             std::to_string(out->journal_entry_id)),
              "Returned check 1042 (PMT-1000) from Acme Supply|returned_received_payment");
    // One negative row per invoice paid. The 50 on account gets no such row; its credit is voided
    // and set to zero instead.
    EXPECT_EQ(co.count("payments", "returns_payment_id IS NOT NULL AND amount < 0"), 2);
    EXPECT_EQ(co.status(a), "sent");
    EXPECT_DOUBLE_EQ(co.owed(b), 200);
    EXPECT_EQ(co.scalar_text("SELECT status || ' ' || amount FROM customer_credits"), "void 0.0");
    auto after = sales::get_received_payment(co.db(), r.id);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->bounced_at, "2026-03-20");
    EXPECT_EQ(after->lines.size(), 2u);  // reversal rows are not lines
    EXPECT_DOUBLE_EQ(after->unapplied_amount, 0);
    EXPECT_EQ(refusal(request("received_payment", r.id)), "PMT-1000 has already been returned.");
    // Two refusals and one success have run by now, and just the success left an audit row.
    EXPECT_EQ(co.count("audit_log", "table_name = 'returned_checks' AND action = 'INSERT'"), 1);

    // Undoing removes the reversal rows and brings the credit back at its full 50, so the payment
    // stands as it did before the return.
    EXPECT_EQ(undo_refusal("received_payment", r.id), "<undone>");
    EXPECT_EQ(co.count("payments", "returns_payment_id IS NOT NULL"), 0);
    EXPECT_EQ(co.status(a), "paid");
    EXPECT_EQ(co.scalar_text("SELECT status || ' ' || amount FROM customer_credits"), "open 50.0");
    EXPECT_EQ(undo_refusal("received_payment", r.id), "That check hasn't been returned.");
}

TEST_F(ReturnedChecks, SinglePaymentWithBothFees) {
    auto [d, nd] = co.sent(250);
    // The spaces around the reference are deliberate: the descriptions below must read "check 77"
    // without them.
    auto p = paid(d, 250, "  77 ");
    const auto fee_account = co.account("6700");
    EXPECT_EQ(refusal(request("payment", *p.id, 15)), "Choose the expense account for the bank's fee (Bank Charges).");
    EXPECT_EQ(refusal(request("payment", *p.id, 15, co.account("1010"))),
              "Charge the bank's fee to an expense account, not to the bank itself.");
    EXPECT_EQ(refusal(request("payment", *p.id, 15, 99999)), "The fee's account no longer exists");
    // The kind is matched with its case, so a capitalised spelling is refused, not mapped to a
    // known kind.
    EXPECT_EQ(refusal(request("Received_Payment", *p.id)), "Unknown payment kind: Received_Payment");
    auto out = sales::record_returned_check(co.db(), request("payment", *p.id, 15, fee_account, 25));
    ASSERT_TRUE(out) << out.error().message();
    // The bank loses 250 + 15 = 265, in two separate credits. The customer's 25 isn't in this
    // entry; it is billed on an invoice of its own.
    EXPECT_EQ(co.entry_lines(out->journal_entry_id),
              (std::vector<std::string>{"1100:250.00:0.00", "1010:0.00:250.00", "6700:15.00:0.00",
                                        "1010:0.00:15.00"}));
    EXPECT_EQ(co.scalar_text("SELECT description FROM journal_entry_lines WHERE line_order = 3 AND "
                             "journal_entry_id = " + std::to_string(out->journal_entry_id)),
              "Bank fee for returned check 77 (invoice " + nd + ")");
    EXPECT_EQ(co.real("SELECT amount FROM payments WHERE returns_payment_id = " + std::to_string(*p.id)), -250);
    EXPECT_EQ(co.status(d), "sent");
    EXPECT_DOUBLE_EQ(co.owed(d), 250);
    ASSERT_TRUE(out->fee_invoice_id);
    EXPECT_DOUBLE_EQ(co.owed(*out->fee_invoice_id), 25);
    EXPECT_EQ(co.scalar_text("SELECT notes FROM invoices WHERE id = " + std::to_string(*out->fee_invoice_id)),
              "Fee for returned check 77 (invoice " + nd + ")");
    EXPECT_EQ(co.scalar_text("SELECT s.default_price || ' ' || a.account_number FROM services s JOIN accounts a ON "
                             "a.id = s.income_account_id WHERE s.code = 'RETURNED-CHECK'"),
              "25.0 4200");
    co.expect_books_agree("returned with fees");
    EXPECT_EQ(refusal(request("payment", *p.id)), "This check has already been returned.");
    // The reversal is itself a row in payments, so its id can be passed as a payment. It is found
    // by being the one negative amount.
    const std::string reversal = std::to_string(co.scalar_int("SELECT id FROM payments WHERE amount < 0"));
    EXPECT_EQ(refusal(request("payment", std::stoll(reversal))), "This row already records a returned check.");

    // Undo keeps the fee invoice; a later return reuses the service.
    EXPECT_EQ(undo_refusal("Received_Payment", *p.id), "Unknown payment kind: Received_Payment");
    EXPECT_EQ(undo_refusal("payment", *p.id), "<undone>");
    EXPECT_EQ(co.status(d), "paid");
    EXPECT_EQ(co.count("invoices", "id = " + std::to_string(*out->fee_invoice_id)), 1);
    // With a bank fee of 0, no expense account is needed. The new invoice is for 30 although the
    // service was first priced at 25.
    auto again = sales::record_returned_check(co.db(), request("payment", *p.id, 0, std::nullopt, 30));
    ASSERT_TRUE(again);
    EXPECT_EQ(co.count("services", "code = 'RETURNED-CHECK'"), 1);
    EXPECT_DOUBLE_EQ(co.owed(*again->fee_invoice_id), 30);
    // Marks just the reversal row as voided, leaving the original payment alone; that is enough to
    // block the undo.
    co.exec("UPDATE payments SET voided_at = '2026-03-25' WHERE amount < 0");
    EXPECT_EQ(undo_refusal("payment", *p.id),
              "An invoice the check paid has since been voided, so the return can't be undone.");
}

TEST_F(ReturnedChecks, RefusalsBeforeAnythingIsWritten) {
    auto [a, na] = co.sent(100);
    // 100 received with 60 applied leaves 40 on account, so there is one invoice part and one
    // credit to test against.
    auto r = co.receive(co.payment(100, {{a, 60}}));
    const auto part = co.scalar_int("SELECT id FROM payments WHERE received_payment_id = " + std::to_string(r.id));
    EXPECT_EQ(refusal(request("payment", part)),
              "This is part of payment PMT-1000, which paid more than one invoice. Return PMT-1000 from Receive Payment.");
    // Using 1 of the 40 is enough to refuse. The value is put back afterwards, so that the next
    // refusal has one cause.
    co.exec("UPDATE customer_credits SET applied_amount = 1");
    EXPECT_EQ(refusal(request("received_payment", r.id)),
              "Part of what PMT-1000 left on account has since been applied to an invoice or refunded. Undo that "
              "first, then return the check.");
    co.exec("UPDATE customer_credits SET applied_amount = 0");
    co.exec("UPDATE payments SET voided_at = '2026-03-12'");
    EXPECT_EQ(refusal(request("received_payment", r.id)),
              "Invoice " + na + " was voided after PMT-1000 paid it. Its refund already gave that part back.");
    co.exec("UPDATE payments SET voided_at = NULL");
    co.close_through("2026-03-31");
    EXPECT_NE(refusal(request("received_payment", r.id)).find("The books are closed through Mar 31, 2026"),
              std::string::npos);
    co.close_through("");
    auto bad_date = request("received_payment", r.id);
    // The month and day lack their leading zeros. The books are open again by now, so the refusal
    // must come from the date.
    bad_date.return_date = "2026-3-1";
    EXPECT_NE(refusal(bad_date).find("Return date"), std::string::npos);
    EXPECT_EQ(undo_refusal("payment", part), refusal(request("payment", part)));
    // Counts can't be negative, so a sum of 0 proves both are 0: none of the refusals above left a
    // reversal or an audit row.
    EXPECT_EQ(co.count("payments", "amount < 0") + co.count("audit_log", "table_name = 'returned_checks'"), 0);
    EXPECT_EQ(co.count("received_payments", "bounced_at IS NOT NULL"), 0);
    EXPECT_EQ(undo_refusal("payment", 12345), "That check hasn't been returned.");
}

TEST_F(ReturnedChecks, OneCheckReturnedTwiceAtOnce) {
    auto [a, na] = co.sent(100);
    auto p = paid(a, 100);
    // Atomic because both threads may add to it. The lambda captures by reference, so the threads
    // must be joined before the locals go away.
    std::atomic<int> returned{0};
    auto go = [&] {
        if (sales::record_returned_check(co.db(), request("payment", *p.id))) ++returned;
    };
    std::thread t1(go), t2(go);
    t1.join();
    t2.join();
    EXPECT_EQ(returned.load(), 1);
    // A second reversal would make the invoice owe 200 instead of 100, so the balance is checked
    // as well as the row count.
    EXPECT_EQ(co.count("payments", "amount < 0"), 1);
    EXPECT_DOUBLE_EQ(co.owed(a), 100);
}

}  // namespace
}  // namespace qv::test
