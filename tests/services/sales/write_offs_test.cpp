// Write-offs: numbering, whole and partial amounts with their reversal,
// rounding, the refusals, notes and entry, the closed period on both sides,
// the invoice's credit list, and the books after every step of a sequence.
#include <gtest/gtest.h>

#include <string>

#include "models/sales/customer_credit.hpp"
#include "models/sales/received_payment.hpp"
#include "models/sales/return_check.hpp"
#include "services/sales/credit_refunds.hpp"
#include "services/sales/customer_credits.hpp"
#include "services/sales/invoice_credits.hpp"
#include "services/sales/returned_checks.hpp"
#include "services/sales/write_offs.hpp"
#include "support/receivables_company.hpp"

namespace qv::test {
namespace {

// Fixture over a company with receivables. write_off expects success and returns the credit's id,
// while refusal and reverse return the message. Their bracketed texts for success make an
// unexpected outcome show up in a string comparison.
class WriteOffs : public ::testing::Test {
protected:
    ReceivablesCompany co;
    // Leaving out the amount writes off whatever is still owed. A refusal is recorded as a failure
    // and gives 0, which the caller would then use as an id.
    std::int64_t write_off(std::int64_t invoice, std::optional<double> amount = std::nullopt,
                           std::optional<std::string> memo = std::nullopt, const std::string& date = "2026-03-20") {
        auto r = sales::write_off_invoice_balance(co.db(), {invoice, date, amount, memo});
        EXPECT_TRUE(r) << (r ? "" : r.error().message());
        return r ? *r : 0;
    }
    std::string refusal(std::int64_t invoice, std::optional<double> amount = std::nullopt) {
        auto r = sales::write_off_invoice_balance(co.db(), {invoice, "2026-03-20", amount, std::nullopt});
        return r ? std::string("<written off>") : r.error().message();
    }
    std::string reverse(std::int64_t credit) {
        auto r = sales::reverse_bad_debt_write_off(co.db(), credit);
        return r ? std::string("<reversed>") : r.error().message();
    }
};

TEST_F(WriteOffs, WholeAndPartialWithTheirReversal) {
    auto [a, na] = co.sent(100);
    // The blanks around the memo are there to be trimmed: the note and the entry's description
    // below both carry the bare words.
    const auto part = write_off(a, 40, std::string("  gone out of business "));
    EXPECT_EQ(co.status(a), "partial");
    EXPECT_DOUBLE_EQ(co.owed(a), 60);
    EXPECT_EQ(co.scalar_text("SELECT credit_number || '|' || notes || '|' || status FROM customer_credits"),
              "WO-" + na + "|Written off: gone out of business|applied");
    const auto entry = co.scalar_int("SELECT journal_entry_id FROM customer_credits");
    // Lines read account:debit:credit. The 40.00 is debited to 6750 and credited to 1100, so
    // receivables fall by as much as the invoice does.
    EXPECT_EQ(co.entry_lines(entry), (std::vector<std::string>{"6750:40.00:0.00", "1100:0.00:40.00"}));
    EXPECT_EQ(co.scalar_text("SELECT description || '|' || source_type || '|' || source_id FROM journal_entries "
                             "WHERE id = " + std::to_string(entry)),
              "Bad debt written off — Invoice " + na + ": gone out of business|write_off|" + std::to_string(part));
    co.expect_books_agree("partial write-off");
    EXPECT_EQ(reverse(part), "<reversed>");
    EXPECT_EQ(co.status(a), "sent");
    EXPECT_DOUBLE_EQ(co.owed(a), 100);
    // The reversal removes the credit row itself, so a second one finds nothing, and the number is
    // free again.
    EXPECT_EQ(reverse(part), "That write-off no longer exists.");
    co.expect_books_agree("reversed");

    // Takes the plain number and the "-2" suffix, so the next write-off has to go on to "-3". The
    // amounts are zero to leave the books alone.
    co.exec("INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount) VALUES ('WO-" + na +
            "', 1, '2026-01-01', 0), ('WO-" + na + "-2', 1, '2026-01-01', 0)");
    // No amount means the full 100.00, and a memo of blanks counts as none, which gives the
    // standard note.
    const auto whole = write_off(a, std::nullopt, std::string("   "));
    EXPECT_EQ(co.scalar_text("SELECT credit_number || '|' || notes FROM customer_credits WHERE id = " +
                             std::to_string(whole)),
              "WO-" + na + "-3|Written off as a bad debt");
    EXPECT_EQ(co.status(a), "paid");
    // Two write-offs went through the service. The two rows inserted by SQL above leave no audit
    // entry and are not counted.
    EXPECT_EQ(co.count("audit_log", "table_name = 'customer_credits' AND action = 'INSERT'"), 2);
}

TEST_F(WriteOffs, Refusals) {
    auto [a, na] = co.sent(100);
    // The amount is rounded to cents before it is compared: 100.006 becomes 100.01, a cent over
    // the balance. In the same way 0.004 on the next line becomes 0.00 and is no longer positive.
    EXPECT_EQ(refusal(a, 100.006), "100.01 is more than the 100.00 still owed on invoice " + na + ".");
    EXPECT_EQ(refusal(a, 0.004), "The amount to write off must be positive.");
    auto [d, nd] = co.sent(10);
    co.exec("UPDATE invoices SET status = 'draft' WHERE id = " + std::to_string(d));
    EXPECT_EQ(refusal(d), "Invoice " + nd + " is a draft — it was never owed. Delete it instead.");
    co.exec("UPDATE invoices SET status = 'void' WHERE id = " + std::to_string(d));
    EXPECT_EQ(refusal(d), "Invoice " + nd + " is void.");
    // The refusals are dated 2026-03-20, inside the period closed here. The books are opened again
    // before the accepted write-off, which has the same date.
    co.close_through("2026-03-31");
    EXPECT_NE(refusal(a).find("The books are closed through Mar 31, 2026"), std::string::npos);
    co.close_through("");
    // None of the refusals so far may have left a credit behind.
    EXPECT_EQ(co.count("customer_credits"), 0);
    // The other side of the rounding: 100.004 becomes 100.00, exactly what is owed, and is
    // accepted.
    const auto id = write_off(a, 100.004);
    EXPECT_EQ(refusal(a), "Nothing is owed on invoice " + na + ".");
    const auto plain = co.plain_credit("CC-1", 5);
    EXPECT_EQ(reverse(plain), "That credit isn't a write-off.");
    co.exec("UPDATE invoices SET status = 'void' WHERE id = " + std::to_string(a));
    EXPECT_EQ(reverse(id), "The invoice has since been voided.");
    // A refused reversal leaves the write-off in place.
    EXPECT_EQ(co.count("customer_credits", "id = " + std::to_string(id)), 1);
}

TEST_F(WriteOffs, ClosedPeriodReversalIsDatedTodayAndCreditsAreListed) {
    auto [a, na] = co.sent(100);
    // One credit is applied twice, 10 before the write-off and 5 after it, to tell the order of
    // the list from the order of the calls.
    const auto memo_credit = co.plain_credit("CC-1", 30, 0, 0, 0, "2026-03-02");
    ASSERT_TRUE(sales::apply_customer_credit(co.db(), memo_credit, a, 10));
    const auto wo = write_off(a, 50, std::nullopt, "2026-03-05");
    ASSERT_TRUE(sales::apply_customer_credit(co.db(), memo_credit, a, 5));
    auto rows = sales::invoice_credit_applications(co.db(), a);
    ASSERT_TRUE(rows);
    // The list holds one row per application, not per credit. Both rows of CC-1 (2026-03-02)
    // precede the write-off (2026-03-05), although the 5 was applied last.
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[0].credit_number, "CC-1");
    EXPECT_DOUBLE_EQ((*rows)[1].amount, 5);  // dated like the first: the credit's date
    EXPECT_TRUE((*rows)[2].is_write_off);
    EXPECT_FALSE((*rows)[0].is_write_off);
    co.close_through("2026-03-31");
    // The closed period does not block the reversal. It is posted as an entry of its own outside
    // that period, and its text names the original date.
    EXPECT_EQ(reverse(wo), "<reversed>");
    const std::string d = co.scalar_text("SELECT entry_date || '|' || description FROM journal_entries ORDER BY id DESC LIMIT 1");
    EXPECT_NE(d.find("Write-off reversed: the customer paid (original dated 2026-03-05, in a closed period)"),
              std::string::npos);
    // The first ten characters are the ISO date, and such dates sort as text in calendar order.
    EXPECT_GT(d.substr(0, 10), std::string("2026-03-31"));
}

// After each step 1100 equals what is owed less what credits have left, and
// the trial balance balances.
TEST_F(WriteOffs, BooksAgreeAfterEveryStep) {
    auto [a, na] = co.sent(300);
    auto [b, nb] = co.sent(200);
    co.expect_books_agree("invoices");
    auto first = co.receive(co.payment(100, {{a, 100}}));
    co.expect_books_agree("partial payment");
    models::CustomerCredit c;
    c.credit_number = "CC-1";
    c.customer_id = co.customer_id;
    c.credit_date = "2026-03-11";
    c.amount = 40;
    const auto credit = sales::issue_customer_credit_tx(co.db(), c);
    ASSERT_TRUE(credit);
    co.expect_books_agree("credit");
    // By the rule above, 1100 does not move here. Before, 400 is owed less the credit's 40, which
    // is 360; after, 375 is owed less the 15 left, again 360.
    ASSERT_TRUE(sales::apply_customer_credit(co.db(), *credit, a, 25));
    co.expect_books_agree("application");
    const auto wo = write_off(b, 50);
    co.expect_books_agree("write-off");
    EXPECT_EQ(reverse(wo), "<reversed>");
    co.expect_books_agree("reversal");
    // 200 settles the second invoice and 50 stays on account, so 1100 falls by the whole 250, from
    // 360 to 110.
    auto rest = co.receive(co.payment(250, {{b, 200}}));
    co.expect_books_agree("payment with a rest on account");
    // Returns the payment that also left money on account, so both the invoice and the unapplied
    // rest have to be taken back, and the undo restores them.
    auto returned = sales::record_returned_check(co.db(), {"received_payment", rest.id, "2026-03-25", 0,
                                                                     std::nullopt, 0});
    ASSERT_TRUE(returned) << returned.error().message();
    co.expect_books_agree("return");
    ASSERT_TRUE(sales::undo_returned_check(co.db(), "received_payment", rest.id));
    co.expect_books_agree("undo");
    // The first payment is removed last, while its invoice still carries the credit applied after
    // it.
    ASSERT_TRUE(sales::delete_received_payment(co.db(), first.id));
    co.expect_books_agree("removal");
}

}  // namespace
}  // namespace qv::test
