// The pay-bills run: one vendor payment per vendor with consecutive numbers
// and checks, every refusal leaving nothing behind, the bills-to-pay list,
// and the removal and void of a vendor payment.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "models/banking/bank_register.hpp"
#include "services/banking/check_void.hpp"
#include "services/purchases/vendor_payments.hpp"
#include "support/payables_company.hpp"

namespace qv::test {
namespace {

// The amount is the cash paid and the discount comes on top of it; both settle the bill. So 98
// with a discount of 2 clears a bill of 100.
models::BillToPay to_pay(std::int64_t bill_id, double amount, double discount = 0) {
    models::BillToPay b;
    b.bill_id = bill_id;
    b.amount = amount;
    b.discount = discount;
    return b;
}

// The payment date is fixed at 2026-03-15, and the tests that close the books choose their closing
// dates around it. Leaving out the method differs from naming one: a first check number is then
// still used.
models::PayBills pay_request(std::vector<models::BillToPay> bills, std::optional<std::string> first_check,
                             std::optional<std::int64_t> bank, std::optional<std::string> method = std::nullopt) {
    models::PayBills r;
    r.payment_date = "2026-03-15";
    r.bank_account_id = bank;
    r.payment_method = std::move(method);
    r.first_check_number = std::move(first_check);
    r.bills = std::move(bills);
    return r;
}

// Runs are made through the service against a company with open bills, and the results are read
// from the returned payments, the ledger and the tables. Refusals go through refused(), which also
// checks that nothing was written.
class PayBillsRun : public ::testing::Test {
protected:
    PayablesCompany co;
    // The run has two vendors to group: one owing 100 and 50 on a1 and a2, and Baker owing 80 on
    // b1.
    std::int64_t baker = 0, a1 = 0, a2 = 0, b1 = 0;
    void SetUp() override {
        baker = co.vendor("Baker Foods");
        a1 = co.open_bill(co.acme, "A-1", 100.0);
        a2 = co.open_bill(co.acme, "A-2", 50.0);
        b1 = co.open_bill(baker, "B-1", 80.0);
    }
    // The run's refusal, checking that it stored nothing.
    std::string refused(const models::PayBills& r) {
        // Opening the bills may already have posted entries, so those are compared with the count
        // before the run. The payment tables must be empty, so this helper is for tests where no
        // payment exists yet.
        const auto entries = co.count("journal_entries");
        auto out = purchases::run_pay_bills(co.db(), r);
        EXPECT_EQ(co.count("vendor_payments"), 0);
        EXPECT_EQ(co.count("bill_payments"), 0);
        EXPECT_EQ(co.count("journal_entries"), entries);
        return refusal_of(out);
    }
};

TEST_F(PayBillsRun, OnePaymentPerVendorWithConsecutiveNumbersAndChecks) {
    auto paid = purchases::run_pay_bills(
        co.db(), pay_request({to_pay(b1, 80), to_pay(a1, 98, 2), to_pay(a2, 50)}, "0998", co.bank));
    ASSERT_TRUE(paid) << paid.error().message();
    ASSERT_EQ(paid->size(), 2u);
    // Baker's bill comes first in the request, yet Acme's payment comes first in the result and
    // takes the lower payment and check numbers.
    const auto& acme = (*paid)[0];
    const auto& baker_vp = (*paid)[1];
    EXPECT_EQ(acme.payment_number, "BP-1000");
    EXPECT_EQ(acme.check_number.value_or(""), "0998");
    EXPECT_EQ(baker_vp.payment_number, "BP-1001");
    EXPECT_EQ(baker_vp.check_number.value_or(""), "0999");
    // The payment amount is cash, 98 + 50 = 148; the 2 of discount is kept apart in
    // discount_total.
    EXPECT_DOUBLE_EQ(acme.amount, 148.0);
    EXPECT_DOUBLE_EQ(acme.discount_total, 2.0);
    ASSERT_EQ(acme.lines.size(), 2u);
    // Each bill covered gets a row of its own, carrying the shared check number and naming the
    // payment it belongs to.
    EXPECT_EQ(co.scalar_text("SELECT group_concat(reference_number || ' ' || notes, ', ') FROM bill_payments WHERE "
                             "vendor_payment_id = " + std::to_string(acme.id)),
              "0998 Part of BP-1000, 0998 Part of BP-1000");
    // One entry covers the whole check: payables fall by 150, of which 148 leaves the bank and 2
    // is booked as purchase discount.
    EXPECT_EQ(co.posted("vendor_payment", acme.id),
              (std::vector<PostedLine>{{co.ap, 150.0, 0}, {co.checking, 0, 148.0}, {co.account("5100"), 0, 2.0}}));
    EXPECT_EQ(co.scalar_text("SELECT description FROM journal_entries WHERE source_type = 'vendor_payment' AND "
                             "source_id = " + std::to_string(acme.id)),
              "Check #0998 — Acme Supply: A-1, A-2");
    // Paid in full although the cash was 98, since the discount counts toward the balance.
    EXPECT_EQ(co.stored(a1).status, models::BillStatus::Paid);
    EXPECT_EQ(co.stored(b1).status, models::BillStatus::Paid);
    EXPECT_EQ(co.count("audit_log WHERE table_name = 'vendor_payments' AND action = 'INSERT'"), 2);

    // Limit 0 gives one payment; the newest first.
    auto listed = purchases::list_vendor_payments(co.db(), std::nullopt, 0);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ((*listed)[0].payment_number, "BP-1001");
    EXPECT_EQ((*listed)[0].lines.size(), 1u);
}

TEST_F(PayBillsRun, CheckNumbersKeepTheirWidthAndGrow) {
    struct CheckCase {
        const char* first;
        const char* method;
        std::vector<std::string> expected;
    };
    // Numbers go up by one and keep their leading zeros, so 0042 is followed by 0043, while 999
    // grows to 1000. Surrounding spaces are dropped. A method other than check ignores the number
    // given, and a blank number is the same as none.
    const std::vector<CheckCase> cases = {
        {"999", nullptr, {"999", "1000"}}, {"  0042 ", "check", {"0042", "0043"}}, {"0998", "ach", {"", ""}},
        {"   ", "check", {"", ""}},
    };
    for (const auto& c : cases) {
        // A new company for each case, so that bills are open again and no check numbers are used
        // up by the case before.
        PayablesCompany fresh;
        const auto other = fresh.vendor("Baker Foods");
        const auto x = fresh.open_bill(fresh.acme, "A-1", 10.0), y = fresh.open_bill(other, "B-1", 10.0);
        auto paid = purchases::run_pay_bills(
            fresh.db(), pay_request({to_pay(x, 10), to_pay(y, 10)}, c.first, fresh.bank,
                                    c.method ? std::optional<std::string>(c.method) : std::nullopt));
        ASSERT_TRUE(paid) << c.first << ": " << paid.error().message();
        std::vector<std::string> got;
        for (const auto& p : *paid) got.push_back(p.check_number.value_or(""));
        EXPECT_EQ(got, c.expected) << c.first;
    }
    // Thirteen digits, a letter and a space inside the number are all refused. Only spaces around
    // the digits are tolerated.
    for (const char* bad : {"1234567890123", "12a4", "12 34"})
        EXPECT_EQ(refused(pay_request({to_pay(a1, 10)}, std::string(bad), co.bank)),
                  "Validation error: Enter the number printed on the first check (digits only).")
            << bad;
}

TEST_F(PayBillsRun, EveryRefusalLeavesNothingBehind) {
    // Cash and discount are added before the comparison: 98.01 + 2 = 100.01, one cent more than is
    // owed.
    EXPECT_EQ(refused(pay_request({to_pay(a1, 98.01, 2)}, std::nullopt, co.bank)),
              "Validation error: 100.01 is more than the 100.00 still owed on bill A-1");
    // The first bill alone would be fine, but a vendor with a discount and no cash refuses the
    // whole run.
    EXPECT_EQ(refused(pay_request({to_pay(a1, 10), to_pay(b1, 0, 5)}, std::nullopt, co.bank)),
              "Validation error: Nothing would be paid to Baker Foods — only discounts. Enter what's being paid.");
    // An amount of 0.001 is less than a cent and counts as nothing, so no bill is left to pay.
    EXPECT_EQ(refused(pay_request({to_pay(a1, 0), to_pay(a2, 0.001)}, std::nullopt, co.bank)),
              "Validation error: Choose at least one bill to pay");
    // The two amounts together would fit the balance of 100; the repeated bill is refused all the
    // same.
    EXPECT_EQ(refused(pay_request({to_pay(a1, 10), to_pay(a1, 5)}, std::nullopt, co.bank)),
              "Validation error: The same bill is listed twice");
    EXPECT_EQ(refused(pay_request({to_pay(a1, -1)}, std::nullopt, co.bank)),
              "Validation error: A payment or discount can't be negative");
    EXPECT_EQ(refused(pay_request({to_pay(9999, 1)}, std::nullopt, co.bank)),
              "Validation error: Bill 9999 no longer exists");
    // Marks the bill as foreign directly in the table. It stays so for the rest of the test, which
    // doesn't use this bill again.
    co.exec("UPDATE bills SET currency_code = 'EUR', exchange_rate = 1.1 WHERE id = " + std::to_string(a2));
    EXPECT_EQ(refused(pay_request({to_pay(a2, 1)}, std::nullopt, co.bank)),
              "Validation error: Bill A-2 is in EUR. Pay it from the bill, so the exchange difference posts.");
    // The closing date now lies after the payment date of 2026-03-15, so the run falls in a closed
    // period. Setting it to 2026-01-01 afterwards opens that date again.
    co.close_through("2026-03-31");
    EXPECT_NE(refused(pay_request({to_pay(a1, 10)}, std::nullopt, co.bank)).find("a bill payment dated"),
              std::string::npos);
    co.close_through("2026-01-01");

    // Check 0998 already used on the account, three ways; a later group's clash
    // undoes the earlier group too.
    const std::string bank = std::to_string(co.bank);
    // The number taken is 0999, in a payroll item, a bill payment or the description of a register
    // entry. The bill payment stores it with spaces around it, so the comparison has to trim.
    // Starting at 0998 gives the first vendor a free number and lets the second one clash.
    const std::vector<std::string> uses = {
        "INSERT INTO employees (first_name, last_name, pay_rate) VALUES ('Ann', 'A', 1); INSERT INTO pay_runs "
        "(pay_run_number, pay_period_start, pay_period_end, pay_date, status) VALUES ('PR-1', '2026-01-01', "
        "'2026-01-15', '2026-01-20', 'processed'); INSERT INTO payroll_items (pay_run_id, employee_id, "
        "check_bank_account_id, check_number) VALUES ((SELECT MAX(id) FROM pay_runs), (SELECT MAX(id) FROM "
        "employees), " + bank + ", '0999')",
        "INSERT INTO bill_payments (bill_id, payment_date, amount, payment_method, reference_number, "
        "bank_account_id) VALUES ((SELECT MIN(id) FROM bills), '2026-01-05', 1, 'check', ' 0999 ', " + bank + ")",
        "INSERT INTO journal_entries (entry_number, entry_date, description, source_type, source_id, is_posted) "
        "VALUES ('R-1', '2026-01-05', 'Check #0999 to Rent Co', 'bank_register', " + bank + ", 1)",
    };
    for (const auto& use : uses) {
        PayablesCompany fresh;
        const auto other = fresh.vendor("Baker Foods");
        const auto x = fresh.open_bill(fresh.acme, "A-1", 10.0), y = fresh.open_bill(other, "B-1", 10.0);
        fresh.exec(use);
        // Counted after the check is planted, because one of the cases adds a bill payment row
        // itself. For the same reason refused(), which expects an empty table, can't be used here.
        const auto rows = fresh.count("bill_payments");
        EXPECT_EQ(refusal_of(purchases::run_pay_bills(
                      fresh.db(), pay_request({to_pay(x, 10), to_pay(y, 10)}, "0998", fresh.bank))),
                  "Validation error: Check #0999 has already been written on this account. Start from a different "
                  "number.")
            << use;
        EXPECT_EQ(fresh.count("vendor_payments"), 0);
        EXPECT_EQ(fresh.count("bill_payments"), rows);
    }
}

TEST_F(PayBillsRun, TheListShowsOpenBillsWithOffersAndNeverFailsOnADate) {
    co.exec("UPDATE vendors SET discount_percent = 2, discount_days = 10 WHERE id = " + std::to_string(co.acme));
    // The early due date puts A-2 at the top of the list, ahead of A-1.
    co.exec("UPDATE bills SET due_date = '2026-02-25' WHERE id = " + std::to_string(a2));
    // A date that can't be read costs the bill its discount offer but must not drop it from the
    // list or fail the call.
    co.exec("UPDATE bills SET bill_date = 'someday' WHERE id = " + std::to_string(a1));
    co.exec("UPDATE bills SET currency_code = 'EUR' WHERE id = " + std::to_string(b1));
    const auto paid = co.open_bill(baker, "B-2", 5.0);
    co.exec("UPDATE bills SET status = 'paid' WHERE id = " + std::to_string(paid));
    auto list = purchases::list_bills_to_pay(co.db(), std::nullopt);
    ASSERT_TRUE(list) << list.error().message();
    // Three of the four bills remain, since the one marked paid is left out.
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[0].bill_number, "A-2");
    ASSERT_TRUE((*list)[0].discount.has_value());
    // Two percent of 50.00.
    EXPECT_DOUBLE_EQ((*list)[0].discount->amount, 1.0);
    EXPECT_EQ((*list)[1].bill_number, "A-1");
    EXPECT_FALSE((*list)[1].discount.has_value());
    // Foreign bills are listed with their currency, though a run refuses to pay them.
    EXPECT_EQ((*list)[2].foreign_currency.value_or(""), "EUR");
    EXPECT_FALSE((*list)[2].discount.has_value());
    auto baker_only = purchases::list_bills_to_pay(co.db(), baker);
    ASSERT_TRUE(baker_only);
    // Baker's other bill is paid, so B-1 is the one left.
    EXPECT_EQ(baker_only->size(), 1u);
}

TEST_F(PayBillsRun, RemovalAndVoidGiveTheBillsBackTheirBalances) {
    auto paid = purchases::run_pay_bills(co.db(), pay_request({to_pay(a1, 98, 2), to_pay(a2, 20)}, "1001", co.bank));
    ASSERT_TRUE(paid);
    const auto vp = (*paid)[0];
    // Read after the run, so the void has to raise it by exactly the cash paid, 98 + 20 = 118. The
    // discount of 2 never went through the bank.
    const double bank_before = co.balance(co.checking);

    // Void through the check-void service: reversal, voiding rows, bills back.
    models::VoidCheck request;
    request.kind = "vendor_payment";
    request.id = vp.id;
    request.void_date = "2026-03-20";
    request.memo = "lost in the mail";
    auto reversal = banking::apply_check_void(co.db(), request);
    ASSERT_TRUE(reversal) << reversal.error().message();
    EXPECT_EQ(co.scalar_text("SELECT description FROM journal_entries WHERE id = " + std::to_string(*reversal)),
              "VOID: Check #1001 to Acme Supply (lost in the mail)");
    EXPECT_DOUBLE_EQ(co.balance(co.checking), bank_before + 118.0);
    // The full 100 is owed again: the void gives back the discount as well as the cash.
    EXPECT_DOUBLE_EQ(co.stored(a1).balance_due, 100.0);
    EXPECT_EQ(co.stored(a2).status, models::BillStatus::Unpaid);
    // Each of the two bills gets a voiding row linked to the same vendor payment. The original
    // rows stay, and the reloaded payment below still shows two lines rather than four.
    EXPECT_EQ(co.count("bill_payments WHERE voids_payment_id IS NOT NULL AND vendor_payment_id = " +
                       std::to_string(vp.id)),
              2);
    auto again = purchases::load_vendor_payment(co.db(), vp.id);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->voided_at.value_or(""), "2026-03-20");
    EXPECT_EQ(again->lines.size(), 2u);
    // Removal and a second void are both refused, because the voided check and its reversal must
    // stay on record.
    EXPECT_EQ(refusal_of(purchases::delete_vendor_payment_tx(co.db(), vp.id)),
              "Validation error: Check #1001 was voided, and a voided check stays on record.");
    EXPECT_EQ(refusal_of(banking::apply_check_void(co.db(), request)),
              "Validation error: This check has already been voided.");

    // A second run, removed: entry and rows gone, bills as before.
    auto second = purchases::run_pay_bills(co.db(), pay_request({to_pay(a1, 40)}, std::nullopt, std::nullopt, "ach"));
    // The void left a1 fully open, so it can be paid again. This payment names neither a check nor
    // a bank account.
    ASSERT_TRUE(second);
    const auto id = (*second)[0].id;
    // Removing a payment changes the period it was posted in, so the closing date blocks it just
    // as it blocks a new payment.
    co.close_through("2026-03-31");
    EXPECT_NE(refusal_of(purchases::delete_vendor_payment_tx(co.db(), id)).find("removing a bill payment"),
              std::string::npos);
    co.close_through("2026-01-01");
    ASSERT_TRUE(purchases::delete_vendor_payment_tx(co.db(), id));
    // Unlike a void, a removal takes the entry and the payment itself away and leaves no reversal
    // behind.
    EXPECT_EQ(co.posted("vendor_payment", id).size(), 0u);
    EXPECT_EQ(co.count("vendor_payments WHERE id = " + std::to_string(id)), 0);
    EXPECT_DOUBLE_EQ(co.stored(a1).balance_due, 100.0);
    EXPECT_EQ(refusal_of(purchases::load_vendor_payment(co.db(), id)),
              "Not found: Bill payment " + std::to_string(id) + " not found");

    // A paid bill voided since blocks the removal.
    auto third = purchases::run_pay_bills(co.db(), pay_request({to_pay(b1, 80)}, std::nullopt, co.bank, "ach"));
    ASSERT_TRUE(third);
    // Set directly in the table, so no refund is posted; the status alone is what makes the
    // removal refuse.
    co.exec("UPDATE bills SET status = 'void' WHERE id = " + std::to_string(b1));
    EXPECT_EQ(refusal_of(purchases::delete_vendor_payment_tx(co.db(), (*third)[0].id)),
              "Validation error: Bill B-1 was voided after " + (*third)[0].payment_number +
                  " paid it, and the void refunded that part. The payment can't be removed now.");
}

// Both runs use the same database and want the next payment number at the same time. Each pays a
// different bill, so neither can be refused over the other's balance, and a failure would point to
// the numbering.
TEST_F(PayBillsRun, TwoRunsAtOnceNumberTheirPaymentsWithoutAClash) {
    std::atomic<int> accepted{0};
    std::vector<std::thread> threads;
    // The bill id is copied into each thread because the loop variable changes. The rest is
    // captured by reference, which holds since the threads are joined before anything goes out of
    // scope.
    for (auto bill : {a1, b1})
        threads.emplace_back([&, bill] {
            if (purchases::run_pay_bills(co.db(), pay_request({to_pay(bill, 10)}, std::nullopt, co.bank))) ++accepted;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(accepted.load(), 2);
    // The numbers are sorted first, as either run may win. They must be distinct and without a
    // gap.
    EXPECT_EQ(co.scalar_text("SELECT group_concat(payment_number, ',') FROM (SELECT payment_number FROM "
                             "vendor_payments ORDER BY payment_number)"),
              "BP-1000,BP-1001");
}

}  // namespace
}  // namespace qv::test
