// Paying one bill: the posting read back from the ledger, the over-payment
// rule in cents, removal and void of a payment, the discount offer, and two
// payments at once.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "models/purchases/bill.hpp"
#include "services/purchases/bill_payments.hpp"
#include "services/purchases/bills.hpp"
#include "support/payables_company.hpp"

namespace qv::test {
namespace {

// Builds an unsaved payment, so a test names just the fields it cares about. The default date
// matters to several tests: 2026-03-10 lies after the exchange rate dated 2026-03-05, inside the
// period closed through 2026-03-31, and it reappears in the note of a voided payment.
models::BillPayment bill_payment(std::int64_t bill_id, double amount, double discount = 0,
                                 std::optional<std::int64_t> bank = std::nullopt,
                                 const std::string& date = "2026-03-10") {
    models::BillPayment p;
    p.bill_id = bill_id;
    p.payment_date = date;
    p.amount = amount;
    p.discount_amount = discount;
    p.bank_account_id = bank;
    return p;
}

// One row describes the bill's stored state, the payment made against it and the ledger lines
// expected, in posting order.
struct PaymentPostingCase {
    const char* name;
    const char* currency;    // stored on the bill
    double bill_rate;
    // Zero skips the insert into exchange_rates, so the payment has to be posted at the bill's own
    // rate.
    double rate_on_file;     // 0: none on file
    bool with_bank;
    bool drop_5100;
    double amount, discount;
    // The word "bank" stands in for the checking account, whose id is known only once the row's
    // company exists; other entries are looked up by account number.
    std::vector<std::tuple<const char*, double, double>> lines;  // account number ("bank"), debit, credit
};

TEST(BillPaymentPosting, EachCaseBalancesToTheCentOnTheRightAccounts) {
    // Payables are relieved at the bill's rate, cash leaves at the rate on file, and 4900 takes
    // the difference. With 95 paid and 5 discount at 1.05 on a bill booked at 1.10: payables 100 ×
    // 1.10 = 110.00, bank 95 × 1.05 = 99.75, discount 5 × 1.10 = 5.50, leaving 4.75 as a credit.
    // At 1.12 without a discount the bank gives 112.00, so the 2.00 difference is a debit instead.
    const std::vector<PaymentPostingCase> cases = {
        {"home with discount", "USD", 1.0, 0, true, false, 98.0, 2.0,
         {{"2000", 100.0, 0}, {"bank", 0, 98.0}, {"5100", 0, 2.0}}},
        {"no bank account", "USD", 1.0, 0, false, false, 100.0, 0,
         {{"2000", 100.0, 0}, {"1010", 0, 100.0}}},
        {"no purchase discounts", "USD", 1.0, 0, true, true, 98.0, 2.0,
         {{"2000", 100.0, 0}, {"bank", 0, 98.0}, {"5000", 0, 2.0}}},
        {"EUR settled at 1.08", "EUR", 1.10, 1.08, true, false, 100.0, 0,
         {{"2000", 110.0, 0}, {"bank", 0, 108.0}, {"4900", 0, 2.0}}},
        {"EUR settled at 1.12", "EUR", 1.10, 1.12, true, false, 100.0, 0,
         {{"2000", 110.0, 0}, {"bank", 0, 112.0}, {"4900", 2.0, 0}}},
        {"EUR at 1.05 with a discount", "EUR", 1.10, 1.05, true, false, 95.0, 5.0,
         {{"2000", 110.0, 0}, {"bank", 0, 99.75}, {"5100", 0, 5.5}, {"4900", 0, 4.75}}},
        {"EUR without a rate on file", "EUR", 1.10, 0, true, false, 100.0, 0,
         {{"2000", 110.0, 0}, {"bank", 0, 110.0}}},
        {"usd is the home currency", "usd", 1.0, 1.5, true, false, 100.0, 0,
         {{"2000", 100.0, 0}, {"bank", 0, 100.0}}},
    };
    // A new company for each row keeps a renamed account or an inserted rate from reaching the
    // next row.
    for (const auto& c : cases) {
        PayablesCompany co;
        // Changing the number and clearing the role hides the account from a lookup by either one.
        // The 2.00 discount is then expected on 5000.
        if (c.drop_5100) co.exec("UPDATE accounts SET account_number = 'X5100', system_role = NULL WHERE account_number = '5100'");
        const auto id = co.open_bill(co.acme, "B-7", 100.0);
        // Currency and rate are written straight to the row, so the test depends on the payment's
        // posting and not on how a foreign bill is entered. A balance of 110 leaves room for the
        // 100 that each row settles, which keeps the over-payment rule out of the way.
        co.exec("UPDATE bills SET currency_code = '" + std::string(c.currency) + "', exchange_rate = " +
                std::to_string(c.bill_rate) + ", balance_due = 110, total = 110 WHERE id = " + std::to_string(id));
        // The rate is dated five days before the payment, so a lookup for the exact payment date
        // would miss it. The "usd" row also gets a rate, 1.5, and still expects 100.00: a home
        // currency in lower case must not be converted.
        if (c.rate_on_file > 0)
            co.exec("INSERT INTO exchange_rates (from_currency_code, to_currency_code, rate, effective_date) VALUES "
                    "('" + std::string(c.currency) + "', 'USD', " + std::to_string(c.rate_on_file) + ", '2026-03-05')");
        // The payment is given co.bank as its bank account, while the expected lines name
        // co.checking, the ledger account that the money is posted to.
        auto pid = purchases::record_bill_payment_tx(
            co.db(), bill_payment(id, c.amount, c.discount, c.with_bank ? std::optional(co.bank) : std::nullopt));
        // A refusal ends the whole test here, because the lines below need the payment's id; the
        // case name tells which row failed.
        ASSERT_TRUE(pid) << c.name << ": " << pid.error().message();
        std::vector<PostedLine> want;
        for (const auto& [number, debit, credit] : c.lines)
            want.emplace_back(std::string(number) == "bank" ? co.checking : co.account(number), debit, credit);
        // Whole vectors are compared, so an extra, missing or reordered line fails as surely as a
        // wrong amount.
        EXPECT_EQ(co.posted("bill_payment", *pid), want) << c.name;
    }
}

TEST(BillPaymentPosting, RefusalsStoreNothing) {
    PayablesCompany co;
    const auto id = co.open_bill(co.acme, "B-7", 100.0);
    // Counted after the bill is opened, so an entry made by opening it belongs to the baseline and
    // only the refused payments could change the number.
    const auto rows_before = co.count("journal_entries");
    // A rate of 0 would turn any converted amount into nothing, so the payment must be refused
    // before it is posted.
    co.exec("UPDATE bills SET currency_code = 'EUR', exchange_rate = 0 WHERE id = " + std::to_string(id));
    EXPECT_EQ(refusal_of(purchases::record_bill_payment_tx(co.db(), bill_payment(id, 50.0))),
              "Validation error: Bill B-7 has no usable exchange rate (0), so it cannot be posted.");
    // A usable rate is put back first; otherwise the next refusal could still come from the rate
    // and not from the closed period.
    co.exec("UPDATE bills SET currency_code = 'USD', exchange_rate = 1 WHERE id = " + std::to_string(id));
    co.close_through("2026-03-31");
    // find gives npos when the text is absent, so "not equal to npos" means the fragment is in the
    // message. The rest of the wording is left open.
    EXPECT_NE(refusal_of(purchases::record_bill_payment_tx(co.db(), bill_payment(id, 50.0)))
                  .find("so a bill payment dated Mar 10, 2026 is not allowed"),
              std::string::npos);
    // Checked once after both refusals: neither may leave a payment row, a journal entry or a
    // changed balance behind.
    EXPECT_EQ(co.count("bill_payments"), 0);
    EXPECT_EQ(co.count("journal_entries"), rows_before);
    EXPECT_DOUBLE_EQ(co.stored(id).balance_due, 100.0);
}

// Amounts are rounded to cents before they are compared with what is owed, and a payment may
// exceed the balance by one cent. The steps build on one bill, so their order matters: the
// refusals come first and must leave the full 100.00 owed.
TEST(BillPaymentRules, OverPaymentIsCountedInCentsAndTheBillFollowsItsPayments) {
    PayablesCompany co;
    const auto id = co.open_bill(co.acme, "B-1", 100.0);
    EXPECT_EQ(refusal_of(purchases::record_bill_payment_tx(co.db(), bill_payment(id, 100.50))),
              "Validation error: Payment of 100.50 plus a discount of 0.00 settles 100.50, which is more than the "
              "100.00 still owed on this bill.");
    // 0.004 is above zero as typed but rounds to 0.00, so it is refused by a second check after
    // rounding. That is why the message differs from the one for a plain 0 below.
    EXPECT_EQ(refusal_of(purchases::record_bill_payment_tx(co.db(), bill_payment(id, 0.004))),
              "Validation error: Payment amount must be positive");
    EXPECT_EQ(refusal_of(purchases::record_bill_payment_tx(co.db(), bill_payment(id, 10, -1))),
              "Validation error: An early-payment discount cannot be negative.");
    EXPECT_EQ(*purchases::validate_bill_payment(bill_payment(id, 0)),
              "Validation error: Payment amount must be greater than zero");
    // The text has the right shape, but February has no 31st day, so the check has to consult the
    // calendar and not just the pattern.
    EXPECT_EQ(*purchases::validate_bill_payment(bill_payment(id, 5, 0, std::nullopt, "2026-02-31")),
              "Validation error: Payment date must be a valid date in YYYY-MM-DD format");

    // 20 then 80.005 (stored 80.01: within a cent) with a discount of 0.004 (nothing).
    ASSERT_TRUE(purchases::record_bill_payment_tx(co.db(), bill_payment(id, 20)));
    // 20 of 100 is paid, which leaves 80.00 owed.
    EXPECT_EQ(co.stored(id).status, models::BillStatus::Partial);
    auto last = purchases::record_bill_payment_tx(co.db(), bill_payment(id, 80.005, 0.004));
    ASSERT_TRUE(last) << last.error().message();
    const auto b = co.stored(id);
    EXPECT_EQ(b.status, models::BillStatus::Paid);
    // 100 − 20 − 80.01 = −0.01. The extra cent stays visible in the balance instead of being cut
    // to zero, and the bill counts as paid all the same.
    EXPECT_DOUBLE_EQ(b.balance_due, -0.01);
    EXPECT_DOUBLE_EQ(b.amount_paid, 100.01);
    // Reading the columns as text shows what was stored: the rounded 80.01 and a true zero, not
    // the 80.005 and 0.004 that were passed in.
    EXPECT_EQ(co.scalar_text("SELECT amount || '/' || discount_amount FROM bill_payments WHERE id = " +
                             std::to_string(*last)),
              "80.01/0.0");

    // Only the status is changed, and the balance is still −0.01. A payment of 1 is therefore also
    // too large, so the expected message shows that the void check is reported ahead of the amount
    // check.
    co.exec("UPDATE bills SET status = 'void' WHERE id = " + std::to_string(id));
    EXPECT_EQ(refusal_of(purchases::record_bill_payment_tx(co.db(), bill_payment(id, 1))),
              "Validation error: Cannot record a payment against a void bill");
}

TEST(BillPaymentRules, RemovalRefusalsAndTheVoidOfAPosting) {
    PayablesCompany co;
    const auto id = co.open_bill(co.acme, "B-1", 200.0);
    // Cash of 50 and a discount of 1 settle 51, so the balance falls to 149 until the void gives
    // it back.
    auto pid = purchases::record_bill_payment_tx(co.db(), bill_payment(id, 50, 1, co.bank));
    ASSERT_TRUE(pid);
    const auto posting = co.scalar_int("SELECT id FROM journal_entries WHERE source_type = 'bill_payment' AND "
                                       "source_id = " + std::to_string(*pid));
    auto payment = purchases::load_bill_payment(co.db(), *pid);
    ASSERT_TRUE(payment);
    // The caller hands over the posting and the memo to reverse under. The note is three spaces,
    // which must count as no note, so the default text with the payment's date is stored.
    auto reversal = purchases::void_bill_payment_posting(co.db(), *payment, posting, "Payment for Bill B-1", co.acme,
                                                         "2026-03-20", std::string("   "));
    ASSERT_TRUE(reversal) << reversal.error().message();
    EXPECT_EQ(co.scalar_text("SELECT description FROM journal_entries WHERE id = " + std::to_string(*reversal)),
              "VOID: Payment for Bill B-1");
    EXPECT_EQ(co.scalar_int("SELECT vendor_id FROM journal_entries WHERE id = " + std::to_string(*reversal)), co.acme);
    // A void keeps the original row and adds a second one with both amounts negated, dated the day
    // of the void and linked through voids_payment_id. The pair sums to zero, which is how the
    // bill returns to 200.00 and Unpaid.
    EXPECT_EQ(co.scalar_text("SELECT amount || '/' || discount_amount || '/' || notes || '/' || payment_date FROM "
                             "bill_payments WHERE voids_payment_id = " + std::to_string(*pid)),
              "-50.0/-1.0/Voided — payment of 2026-03-10/2026-03-20");
    EXPECT_DOUBLE_EQ(co.stored(id).balance_due, 200.0);
    EXPECT_EQ(co.stored(id).status, models::BillStatus::Unpaid);
    const auto voiding = co.scalar_int("SELECT id FROM bill_payments WHERE voids_payment_id = " + std::to_string(*pid));
    const std::string kVoided =
        "Validation error: This check was voided, and a voided check stays on record so its number isn't used again.";
    // Both halves of the pair are refused. Deleting just one would leave 51 with nothing to offset
    // it.
    EXPECT_EQ(refusal_of(purchases::delete_bill_payment_tx(co.db(), *pid)), kVoided);
    EXPECT_EQ(refusal_of(purchases::delete_bill_payment_tx(co.db(), voiding)), kVoided);

    // A line of a vendor payment, then the closed period, then a removal that works.
    co.exec("INSERT INTO vendor_payments (payment_number, vendor_id, payment_date, amount, check_number) VALUES "
            "('BP-1000', " + std::to_string(co.acme) + ", '2026-03-11', 10, '1001')");
    // Inserted directly, so the row has no posting and the bill's stored balance does not move
    // yet. The 10 shows up later, when a payment through the service makes the bill count its
    // payments again.
    co.exec("INSERT INTO bill_payments (bill_id, payment_date, amount, vendor_payment_id) VALUES (" +
            std::to_string(id) + ", '2026-03-11', 10, (SELECT MAX(id) FROM vendor_payments))");
    // The highest id is the row just inserted. It belongs to a vendor payment, so it may not be
    // removed on its own.
    EXPECT_EQ(refusal_of(purchases::delete_bill_payment_tx(co.db(), co.scalar_int("SELECT MAX(id) FROM bill_payments"))),
              "Validation error: This is part of check #1001, which paid more than one bill. Remove it from Pay "
              "Bills instead.");
    auto second = purchases::record_bill_payment_tx(co.db(), bill_payment(id, 30, 0, co.bank, "2026-04-02"));
    ASSERT_TRUE(second);
    co.close_through("2026-04-30");
    // The payment of 2026-04-02 now lies in the closed period, so deleting it is refused even
    // though it was recorded while the period was open.
    EXPECT_NE(refusal_of(purchases::delete_bill_payment_tx(co.db(), *second)).find("deleting a payment"),
              std::string::npos);
    // Moving the closing date back before the payment lets the same deletion go through.
    co.close_through("2026-01-01");
    const double bank_before = co.balance(co.checking);
    ASSERT_TRUE(purchases::delete_bill_payment_tx(co.db(), *second));
    // Recording the payment took 30 out of checking, so removing it must bring exactly that much
    // back.
    EXPECT_DOUBLE_EQ(co.balance(co.checking), bank_before + 30);
    EXPECT_EQ(co.posted("bill_payment", *second).size(), 0u);
    // 200 less the 10 of the vendor payment's row; the voided pair adds nothing and the 30 is
    // gone.
    EXPECT_DOUBLE_EQ(co.stored(id).balance_due, 190.0);
    // The row itself no longer exists, so the amount is read from the old values kept in the audit
    // log.
    EXPECT_EQ(co.scalar_text("SELECT action || ':' || json_extract(old_values, '$.amount') FROM audit_log WHERE "
                             "table_name = 'bill_payments' AND record_id = " + std::to_string(*second)),
              "DELETE:30.0");
}

// An empty percent or days is written as NULL on the vendor. Where no offer is expected, pay_by is
// not checked.
struct DiscountOfferCase {
    std::optional<double> percent;
    std::optional<int> days;
    double balance;
    const char* status;
    std::optional<double> amount;  // none: no offer
    const char* pay_by;
};

TEST(BillDiscountOffer, FollowsTheVendorsTermsAndTheBalance) {
    // The discount is taken on the subtotal without tax, 2% of 1000 = 20.00 and not 21.60 on 1080,
    // and never exceeds the balance, hence 15.00 when 15 is owed. Days count from the bill date of
    // 2024-01-31; 30 days reach 2024-03-01 because that February has 29 days, and 0 days means the
    // bill date itself.
    const std::vector<DiscountOfferCase> cases = {
        {2.0, 10, 1080, "unpaid", 20.0, "2024-02-10"}, {2.0, 10, 15, "partial", 15.0, "2024-02-10"},
        {2.0, 30, 1080, "unpaid", 20.0, "2024-03-01"}, {2.0, 0, 1080, "unpaid", 20.0, "2024-01-31"},
        {std::nullopt, 10, 1080, "unpaid", std::nullopt, ""}, {0.0, 10, 1080, "unpaid", std::nullopt, ""},
        {2.0, std::nullopt, 1080, "unpaid", std::nullopt, ""}, {2.0, 10, 0.004, "paid", std::nullopt, ""},
        {2.0, 10, 1080, "void", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        PayablesCompany co;
        const auto id = co.open_bill(co.acme, "B-1", 1080.0, "2024-01-31");
        // No WHERE clause is needed: each row has a company of its own, and giving the same terms
        // to its other vendors changes nothing here.
        co.exec("UPDATE vendors SET discount_percent = " + (c.percent ? std::to_string(*c.percent) : "NULL") +
                ", discount_days = " + (c.days ? std::to_string(*c.days) : "NULL"));
        co.exec("UPDATE bills SET subtotal = 1000, tax_amount = 80, balance_due = " + std::to_string(c.balance) +
                ", status = '" + c.status + "' WHERE id = " + std::to_string(id));
        auto offer = purchases::compute_bill_discount_offer(co.db(), id);
        ASSERT_TRUE(offer) << offer.error().message();
        // There are two layers: the outer result says whether the computation worked, the inner
        // optional whether there is an offer. A mismatch must stop the test, since the lines below
        // read the inner value.
        ASSERT_EQ(offer->has_value(), c.amount.has_value()) << c.balance << " " << c.status;
        if (!c.amount) continue;
        EXPECT_DOUBLE_EQ((*offer)->amount, *c.amount);
        EXPECT_EQ((*offer)->pay_by, c.pay_by);
        // An offer whose pay-by date has passed is still returned with its amount and date, only
        // marked as no longer available.
        EXPECT_FALSE((*offer)->still_available);
    }
    PayablesCompany co;
    const auto id = co.open_bill(co.acme, "B-1", 100.0, "2024-01-31");
    co.exec("UPDATE vendors SET discount_percent = 2, discount_days = 10");
    // An unreadable bill date must give an error, not the quiet "no offer" that missing terms
    // give.
    co.exec("UPDATE bills SET bill_date = 'soon' WHERE id = " + std::to_string(id));
    EXPECT_EQ(refusal_of(purchases::compute_bill_discount_offer(co.db(), id)),
              "Validation error: Bill date is not a date");
}

// Each payment of 60 fits the 100 owed when taken alone, but together they make 120. The check of
// the balance and the storing of the payment must act as one step, or both threads could see 100
// and both succeed.
TEST(BillPaymentRules, TwoPaymentsAtOnceCannotTogetherOverPay) {
    PayablesCompany co;
    const auto id = co.open_bill(co.acme, "B-1", 100.0);
    // Both threads may add to the counter, so it has to be atomic; which of the two payments wins
    // is left open.
    std::atomic<int> accepted{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&] {
            if (purchases::record_bill_payment_tx(co.db(), bill_payment(id, 60))) ++accepted;
        });
    // The threads use local variables by reference, so both must finish before the results are
    // read and the locals go away.
    for (auto& t : threads) t.join();
    EXPECT_EQ(accepted.load(), 1);
    EXPECT_DOUBLE_EQ(co.stored(id).balance_due, 40.0);
}

}  // namespace
}  // namespace qv::test
