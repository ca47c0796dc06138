// Customer credits: pricing with tax and exemption, grouping of the entry,
// the line checks, lineless credits in one transaction, the void with its
// guard, single and listed applications, refunds, and one credit refunded
// twice at once.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "models/sales/customer_credit.hpp"
#include "services/sales/credit_refunds.hpp"
#include "services/sales/customer_credits.hpp"
#include "services/sales/invoice_credits.hpp"
#include "support/receivables_company.hpp"

namespace qv::test {
namespace {

// GoogleTest builds a new fixture object for each test, so every test starts on its own company.
// That is why tests can name ids such as 1 or 3 outright and query without a WHERE. The helpers
// build a credit in memory, issue it and load it again, so the checks read what was stored.
class CustomerCredits : public ::testing::Test {
protected:
    ReceivablesCompany co;
    // The rate is stored as a percentage, 8.25 and not 0.0825. The jurisdiction goes in first
    // because the rate picks it up as the newest row, and the returned id is found the same way.
    std::int64_t rate(double percent) {
        co.exec("INSERT INTO tax_jurisdictions (name, tax_rate) VALUES ('State', " + std::to_string(percent) + ")");
        co.exec("INSERT INTO tax_rates (name, rate, jurisdiction_id) VALUES ('R', " + std::to_string(percent) +
                ", (SELECT MAX(id) FROM tax_jurisdictions))");
        return co.scalar_int("SELECT MAX(id) FROM tax_rates");
    }
    static models::CustomerCreditLine line(const std::string& description, double qty, double price,
                                           std::optional<std::int64_t> tax_rate = std::nullopt) {
        models::CustomerCreditLine l;
        l.description = description;
        l.quantity = qty;
        l.unit_price = price;
        l.tax_rate_id = tax_rate;
        return l;
    }
    // The amount matters for a credit without lines. Where lines are given the tests leave it at
    // 0, and the stored amount comes from pricing the lines.
    models::CustomerCredit credit(const std::string& number, std::vector<models::CustomerCreditLine> lines,
                                  double amount = 0) const {
        models::CustomerCredit c;
        c.credit_number = number;
        c.customer_id = co.customer_id;
        c.credit_date = "2026-03-05";
        c.amount = amount;
        c.lines = std::move(lines);
        return c;
    }
    // ASSERT can't be used in a function that returns a value, so a failed issue is recorded with
    // its message and 0 is returned; the test then runs on with that id.
    std::int64_t issue(const models::CustomerCredit& c) {
        auto r = sales::issue_customer_credit_tx(co.db(), c);
        EXPECT_TRUE(r) << (r ? "" : r.error().message());
        return r ? *r : 0;
    }
    // A credit that goes through unexpectedly gives "<issued>", so the failed comparison shows
    // what happened instead of reading an error that isn't there.
    std::string issue_refusal(const models::CustomerCredit& c) {
        auto r = sales::issue_customer_credit_tx(co.db(), c);
        return r ? std::string("<issued>") : r.error().message();
    }
    models::CustomerCredit loaded(std::int64_t id) { return sales::load_customer_credit(co.db(), id).value(); }
};

// A credit memo sent without a number takes the next of the latest "CC-" series.
TEST_F(CustomerCredits, ABlankNumberGoesOnInTheLatestSeries) {
    const auto number_of = [&](std::int64_t id) { return loaded(id).credit_number; };
    // With no credits yet, the series starts at 1001. The next blank number goes to a credit with
    // lines, which shows that both kinds share one series.
    EXPECT_EQ(number_of(issue(credit("", {}, 20))), "CC-1001");
    EXPECT_EQ(number_of(issue(credit("", {line("Returned", 1, 10)}))), "CC-1002");
    // A number typed by hand becomes the latest, so the following blank one goes on from its
    // prefix and keeps the four-digit width: 0009 becomes 0010. A single space counts as blank.
    issue(credit("CC-2026-0009", {}, 5));
    EXPECT_EQ(number_of(issue(credit(" ", {}, 5))), "CC-2026-0010");
}

TEST_F(CustomerCredits, PricesLinesWithTax) {
    const auto r825 = rate(8.25);
    const auto r10 = rate(10);
    struct PriceCase {
        bool exempt;
        std::vector<models::CustomerCreditLine> lines;
        double tax, amount;
        std::vector<std::string> entry;
    };
    // Entry lines read account:debit:credit. In the first case 2 x 10 = 20.00, 8.25% of it is
    // 1.65, and the receivable is credited with 21.65. In the third, 2 x 10.005 = 20.01 plus 5
    // makes 25.01, with tax of 2.00 + 0.50 = 2.50, so 27.51 in total. Exempt cases have no 2200
    // line at all.
    const PriceCase cases[] = {
        {false, {line("Returned", 2, 10, r825)}, 1.65, 21.65,
         {"4000:20.00:0.00", "2200:1.65:0.00", "1100:0.00:21.65"}},
        {true, {line("Returned", 2, 10, r825)}, 0, 20, {"4000:20.00:0.00", "1100:0.00:20.00"}},
        {false, {line("A", 2, 10.005, r10), line("B", 1, 5, r10)}, 2.5, 27.51,
         {"4000:25.01:0.00", "2200:2.50:0.00", "1100:0.00:27.51"}},
        {true, {line("A", 2, 10.005, r10), line("B", 1, 5, r10)}, 0, 25.01, {"4000:25.01:0.00", "1100:0.00:25.01"}},
    };
    int n = 0;
    for (const auto& k : cases) {
        // The exemption belongs to the customer and not to the credit, so it has to be switched
        // before the credit is issued.
        co.exec(std::string("UPDATE customers SET tax_exempt = ") + (k.exempt ? "1" : "0"));
        const auto id = issue(credit("CC-" + std::to_string(++n), k.lines));
        const auto c = loaded(id);
        EXPECT_DOUBLE_EQ(c.tax_amount, k.tax) << n;
        EXPECT_DOUBLE_EQ(c.amount, k.amount) << n;
        EXPECT_EQ(co.entry_lines(*c.journal_entry_id), k.entry) << n;
        // The tax row is kept per credit and rate: the third case has two lines at 10% and still
        // gets one row. An exempt credit gets none, not a row of zero.
        EXPECT_EQ(co.count("customer_credit_tax", "credit_id = " + std::to_string(id)), k.exempt ? 0 : 1) << n;
    }
    // The third case was the third credit issued, so its id is 3. Its first line keeps 10% of
    // 20.01, which is 2.001, as 2.00. The customer has been made exempt since, and the stored tax
    // has not changed.
    const auto c = loaded(3);
    ASSERT_EQ(c.lines.size(), 2u);
    EXPECT_DOUBLE_EQ(c.lines[0].amount, 20.01);
    EXPECT_DOUBLE_EQ(c.lines[0].tax_amount, 2.0);
    EXPECT_EQ(co.scalar_text("SELECT description FROM journal_entry_lines WHERE account_id = " +
                             std::to_string(co.account("2200")) + " ORDER BY id LIMIT 1"),
              "Credit memo CC-1 tax");
    EXPECT_EQ(co.scalar_text("SELECT source_id FROM journal_entries WHERE id = " + std::to_string(*c.journal_entry_id)),
              "3");
    co.expect_books_agree("priced");
}

TEST_F(CustomerCredits, GroupsByAccountClassAndLocationAndChecksLines) {
    co.exec("INSERT INTO classes (name) VALUES ('East'), ('West')");
    auto east = line("A", 1, 10), east2 = line("B", 1, 5), west = line("C", 1, 1);
    // The classes were inserted in one statement into a new company, so East is 1 and West is 2.
    east.class_id = east2.class_id = 1;
    west.class_id = 2;
    const auto id = issue(credit("CC-G", {east, east2, west}));
    // The two East lines merge into 10 + 5 = 15.00, while West keeps its own line on the same
    // account. The receivable side is not split and takes the whole 16.00.
    EXPECT_EQ(co.entry_lines(*loaded(id).journal_entry_id),
              (std::vector<std::string>{"4000:15.00:0.00", "4000:1.00:0.00", "1100:0.00:16.00"}));

    // The spaces around the description test that the message quotes it trimmed. The line has no
    // product, which is what makes the restock flag wrong.
    auto restock_service = line("  Setup ", 1, 5);
    restock_service.restock = true;
    struct LineCase {
        std::vector<models::CustomerCreditLine> lines;
        const char* message;
    };
    // Line numbers in the messages count from 1. A price of zero is accepted on a line, so the
    // last case passes the line checks and is refused on its total of zero.
    const LineCase cases[] = {
        {{line("A", 1, 1), line("B", 0, 1)}, "Line 2 needs a quantity above zero and a price that isn't negative."},
        {{line("A", 1, -1)}, "Line 1 needs a quantity above zero and a price that isn't negative."},
        {{line("   ", 1, 1)}, "Line 1 needs a description."},
        {{restock_service}, "\"Setup\": only a product can go back into stock."},
        {{line("A", 1, 0), line("B", 2, 0)}, "Credit amount must be positive"},
    };
    // Every case uses the number CC-X, yet none is refused as a duplicate, because a refused
    // credit stores nothing. The count of 1 at the end is CC-G alone.
    for (const auto& k : cases) EXPECT_EQ(issue_refusal(credit("CC-X", k.lines)), k.message);
    auto stranger = credit("CC-X", {line("A", 1, 1)});
    stranger.customer_id = 999;
    EXPECT_EQ(issue_refusal(stranger), "Customer 999 not found");
    EXPECT_EQ(co.count("customer_credits"), 1);
}

TEST_F(CustomerCredits, LinelessCreditIsOneTransaction) {
    const auto id = issue(credit("CC-1", {}, 50));
    EXPECT_EQ(co.entry_lines(*loaded(id).journal_entry_id),
              (std::vector<std::string>{"4000:50.00:0.00", "1100:0.00:50.00"}));
    // A credit without lines leaves source_id null, unlike a priced credit, whose entry carries
    // the credit's id.
    EXPECT_EQ(co.scalar_text("SELECT description || '|' || COALESCE(source_id, 'none') FROM journal_entries"),
              "Customer credit CC-1 - Acme Supply|none");
    // 0.004 is above zero but rounds to 0.00, so the check has to look at the amount in cents.
    EXPECT_EQ(issue_refusal(credit("CC-2", {}, 0.004)), "Credit amount must be positive");
    EXPECT_EQ(issue_refusal(credit("CC-1", {}, 20)), "Credit number CC-1 is already used");
    // Both refusals must leave the journal as it was; an entry posted ahead of the duplicate check
    // would show up here as a second one.
    EXPECT_EQ(co.count("journal_entries"), 1);
    co.expect_books_agree("lineless");
}

TEST_F(CustomerCredits, VoidReversesRestockAndTax) {
    const auto r = rate(10);
    const auto product = co.tracked_product("W", 10);
    auto back = line("Widget", 3, 10, r);
    back.product_id = product;
    back.restock = true;
    const auto id = issue(credit("CC-9", {back}));
    // The product starts with 10 on hand and 3 come back, giving 13. The void has to take the same
    // 3 out again.
    EXPECT_DOUBLE_EQ(co.real("SELECT quantity_on_hand FROM products"), 13);
    ASSERT_TRUE(sales::void_credit_memo(co.db(), id));
    EXPECT_DOUBLE_EQ(co.real("SELECT quantity_on_hand FROM products"), 10);
    // The void deletes the credit's tax rows but keeps its lines, and the credit itself stays with
    // the status void.
    EXPECT_EQ(co.count("customer_credit_tax"), 0);
    EXPECT_EQ(co.count("customer_credit_lines"), 1);
    EXPECT_EQ(co.scalar_text("SELECT status FROM customer_credits"), "void");
    EXPECT_EQ(co.count("journal_entries", "description = 'Void credit memo CC-9'"), 1);
    // Voiding again succeeds and changes nothing. The two entries are the issue and its one
    // reversal; a third would mean it was reversed twice.
    ASSERT_TRUE(sales::void_credit_memo(co.db(), id));
    EXPECT_EQ(co.count("journal_entries"), 2);
    co.expect_books_agree("voided");

    const auto small = issue(credit("CC-10", {}, 10));
    // Less than half a cent applied counts as nothing applied, so this void goes through. The next
    // credit has a full cent applied and is refused.
    co.exec("UPDATE customer_credits SET applied_amount = 0.004 WHERE id = " + std::to_string(small));
    EXPECT_TRUE(sales::void_credit_memo(co.db(), small));
    const auto used = co.plain_credit("CC-11", 10, 0.01, 2);
    auto refused = sales::void_credit_memo(co.db(), used);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(),
              "Credit CC-11 has been applied or refunded (0.01 applied, 2.00 refunded). Remove those first, then void it.");
    // The credit still has its applied and refunded amounts, so this message also shows that the
    // write-off check comes before the usage check.
    co.exec("UPDATE customer_credits SET is_write_off = 1 WHERE id = " + std::to_string(used));
    EXPECT_EQ(sales::void_credit_memo(co.db(), used).error().message(),
              "This is a bad-debt write-off; reverse it from the invoice instead.");
    EXPECT_EQ(sales::void_credit_memo(co.db(), 999).error().message(), "credit 999 not found");
}

TEST_F(CustomerCredits, Applications) {
    auto [a, na] = co.sent(100, 0, "2026-03-01");
    auto [late, nlate] = co.sent(100, 0, "2026-04-01");
    const auto other = co.other_customer();
    const auto theirs = co.plain_credit("CC-B", 50, 0, 0, other);
    // Of the 50, 30 is applied and 10 refunded, which leaves 10 to use. The date falls between the
    // two invoice dates, which matters for the applied dates below.
    const auto mine = co.plain_credit("CC-A", 50, 30, 10, 0, "2026-03-10");
    // A list whose second use fails leaves the first unapplied.
    std::vector<models::CreditUse> uses = {{mine, a, 5}, {theirs, a, 5}};
    auto listed = sales::apply_customer_credits_tx(co.db(), uses, co.customer_id);
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error().message(), "Credit CC-B and invoice " + na + " aren't the same customer's.");
    EXPECT_EQ(co.count("customer_credit_applications"), 0);
    // In a list, an amount error is prefixed with its credit and invoice, since the bare message
    // would not tell which use failed. The single call below gives the bare message.
    uses = {{mine, a, -0.01}};
    EXPECT_EQ(sales::apply_customer_credits_tx(co.db(), uses, co.customer_id).error().message(),
              "CC-A on invoice " + na + ": Apply amount must be positive");

    auto single = [&](std::int64_t credit, std::int64_t invoice, double amount) {
        auto s = sales::apply_customer_credit(co.db(), credit, invoice, amount);
        return s ? std::string("<applied>") : s.error().message();
    };
    EXPECT_EQ(single(theirs, a, 5), "Credit CC-B and invoice " + na + " aren't the same customer's.");
    // The refusals come first because they need the full 10.00 still there. Then 4.006 is taken as
    // 4.01, and 5.99 uses up the rest exactly.
    EXPECT_EQ(single(mine, a, 10.01), "Amount exceeds the credit's remaining balance");
    EXPECT_EQ(single(mine, a, 0.004), "Apply amount must be positive");
    EXPECT_EQ(single(mine, a, 4.006), "<applied>");
    EXPECT_EQ(single(mine, late, 5.99), "<applied>");
    // The application is dated by the later of the two documents: the credit's March 10 for the
    // first invoice, the second invoice's own April 1 for the other.
    EXPECT_EQ(co.scalar_text("SELECT group_concat(amount || '@' || applied_date, ' ') FROM "
                             "(SELECT * FROM customer_credit_applications ORDER BY id)"),
              "4.01@2026-03-10 5.99@2026-04-01");
    EXPECT_EQ(co.scalar_text("SELECT status FROM customer_credits WHERE id = " + std::to_string(mine)), "applied");
    auto [draft_id, ndraft] = co.sent(10);
    co.exec("UPDATE invoices SET status = 'draft' WHERE id = " + std::to_string(draft_id));
    const auto fresh = co.plain_credit("CC-C", 10);
    EXPECT_EQ(single(fresh, draft_id, 1), "Invoice " + ndraft + " isn't open to take a credit.");
    co.exec("UPDATE customer_credits SET is_write_off = 1 WHERE id = " + std::to_string(fresh));
    EXPECT_EQ(single(fresh, a, 1), "CC-C is a write-off, not a credit.");
    EXPECT_EQ(single(999, a, 1), "Customer credit 999 not found");
    // A credit (in dollars) is never taken off an invoice in another currency.
    auto [euro, neuro] = co.sent(100, 0, "2026-03-01");
    co.exec("UPDATE invoices SET currency_code = 'EUR', exchange_rate = 1.1 WHERE id = " + std::to_string(euro));
    const auto usd = co.plain_credit("CC-D", 20);
    EXPECT_EQ(single(usd, euro, 5), "Invoice " + neuro + " is in EUR and the credit in USD: a credit can only be "
                                    "applied to an invoice in USD. Receive the invoice's payment in its own currency "
                                    "instead.");
    EXPECT_EQ(co.scalar_text("SELECT printf('%.2f', balance_due) FROM invoices WHERE id = " + std::to_string(euro)),
              "100.00");
    // The credit also paid 5.99 on the later invoice, so one row here shows that the list is
    // limited to the invoice asked for.
    auto rows = sales::invoice_credit_applications(co.db(), a);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_DOUBLE_EQ((*rows)[0].amount, 4.01);
}

TEST_F(CustomerCredits, Refunds) {
    const auto bank = co.bank_account("Savings", co.account("1020"));
    auto refund = [&](std::int64_t credit, double amount, std::optional<std::string> method = std::nullopt,
                      std::optional<std::string> reference = std::nullopt,
                      std::optional<std::int64_t> bank_account = std::nullopt) {
        // The struct is filled by position, in an order that differs from the lambda's own
        // parameters: the bank account comes before method and reference.
        models::CustomerCreditRefund r{credit, amount, "2026-03-15", bank_account, method, reference};
        auto s = sales::refund_customer_credit_balance(co.db(), r);
        return s ? std::string("<refunded>") : s.error().message();
    };
    const auto c = co.plain_credit("CC-R", 100, 30, 20);
    EXPECT_EQ(refund(c, 50.01), "Only 50.00 of this credit is still available — 30.00 has been applied to invoices "
                                "and 20.00 already refunded.");
    EXPECT_EQ(refund(c, 0), "Refund amount must be positive");
    EXPECT_EQ(refund(999, 1), "Customer credit 999 not found");
    // The reference is stored with its spaces but appears trimmed in the journal description. The
    // bank account given is linked to 1020, so that account is credited. 40 of the 50 available
    // remains, so the credit stays open.
    EXPECT_EQ(refund(c, 10, "check", " 1042 ", bank), "<refunded>");
    EXPECT_EQ(co.scalar_text("SELECT status || '|' || refund_reference || '|' || refund_account_id FROM customer_credits"),
              "open| 1042 |" + std::to_string(bank));
    EXPECT_EQ(co.scalar_text("SELECT description FROM journal_entries ORDER BY id DESC LIMIT 1"),
              "Refund of customer credit CC-R by check (1042)");
    EXPECT_EQ(co.entry_lines(co.scalar_int("SELECT MAX(id) FROM journal_entries")),
              (std::vector<std::string>{"1100:10.00:0.00", "1020:0.00:10.00"}));
    // 40.004 rounds to the 40.00 left, so it is not refused as too much and the credit becomes
    // refunded. Without a bank account the money leaves 1010, and the earlier refund's account is
    // cleared to null.
    EXPECT_EQ(refund(c, 40.004, "Cash"), "<refunded>");
    EXPECT_EQ(co.scalar_text("SELECT status || '|' || COALESCE(refund_account_id, 'null') FROM customer_credits"),
              "refunded|null");
    EXPECT_EQ(co.scalar_text("SELECT description FROM journal_entries ORDER BY id DESC LIMIT 1"),
              "Refund of customer credit CC-R");
    EXPECT_EQ(co.entry_lines(co.scalar_int("SELECT MAX(id) FROM journal_entries"))[1], "1010:0.00:40.00");
    const auto gone = co.plain_credit("CC-V", 100);
    co.exec("UPDATE customer_credits SET status = 'void' WHERE id = " + std::to_string(gone));
    // 500 is also more than the credit holds, so this message shows that the void is checked
    // before the balance.
    EXPECT_EQ(refund(gone, 500), "That credit has been voided.");
    // The wording depends on the method, "to card" but "by transfer", and a blank reference drops
    // the parentheses.
    EXPECT_EQ(sales::credit_refund_memo("C", "credit_card", "  R-17 "), "Refund of customer credit C to card (R-17)");
    EXPECT_EQ(sales::credit_refund_memo("C", "bank_transfer", "  "), "Refund of customer credit C by transfer");
}

TEST_F(CustomerCredits, OneCreditRefundedTwiceAtOnce) {
    const auto c = issue(credit("CC-1", {}, 50));
    std::atomic<int> done{0};
    // Either refund of 30 fits in the 50, but both together would need 60. If the balance were
    // checked outside the step that writes the refund, both threads could see 50 and pass.
    auto go = [&] {
        models::CustomerCreditRefund r{c, 30, "2026-03-15", std::nullopt, std::string("cash"), std::nullopt};
        if (sales::refund_customer_credit_balance(co.db(), r)) ++done;
    };
    std::thread t1(go), t2(go);
    // Both threads use the test's locals by reference, so they must end before the results are
    // read and the locals go away.
    t1.join();
    t2.join();
    EXPECT_EQ(done.load(), 1);
    EXPECT_DOUBLE_EQ(co.real("SELECT refunded_amount FROM customer_credits"), 30);
    co.expect_books_agree("refunded");
}

}  // namespace
}  // namespace qv::test
