// The 1099 figures on small fixtures: which payments count, for which year,
// the threshold, the split of a payment over expense accounts, and "selected".
#include <gtest/gtest.h>

#include <string>

#include "services/purchases/bill_payments.hpp"
#include "services/purchases/form_1099.hpp"
#include "support/purchases_company.hpp"

namespace qv::test {
namespace {

// Most payments here are plain rows without journal entries, so the figures come from the payment
// rows and the lines of their bills. The bank register and foreign currency tests add ledger
// entries, because there the amounts depend on them.
class Form1099 : public ::testing::Test {
protected:
    PurchasesCompany co;
    std::int64_t expense = 0, utilities = 0, checking = 0, bank = 0;
    void SetUp() override {
        expense = co.account("6400");
        utilities = co.account("6300");
        checking = co.account("1010");
        bank = co.bank_account("Operating", "checking", checking);
    }
    // All bills are dated 2025-01-05, so a payment counted in 2026 shows that the payment date
    // decides the year. The lines should add up to the total, since payments are split in
    // proportion to them.
    std::int64_t bill_for(std::int64_t vendor, const std::string& number, double total,
                          std::vector<models::BillLineItem> lines) {
        return co.bill(co.bill_record(vendor, number, total, std::move(lines), "2025-01-05"));
    }
    // A bank id of 0, an empty method and a voids of 0 are stored as NULL. The row is inserted
    // directly, so the bill's status and balance are not updated.
    std::int64_t pay(std::int64_t bill, const std::string& date, double amount, std::int64_t bank_id,
                     const std::string& method = "check", std::int64_t voids = 0) {
        co.exec("INSERT INTO bill_payments (bill_id, payment_date, amount, payment_method, bank_account_id, "
                "voids_payment_id) VALUES (" + std::to_string(bill) + ", '" + date + "', " + std::to_string(amount) +
                ", " + (method.empty() ? "NULL" : "'" + method + "'") + ", " +
                (bank_id ? std::to_string(bank_id) : "NULL") + ", " + (voids ? std::to_string(voids) : "NULL") + ")");
        return co.scalar_int("SELECT MAX(id) FROM bill_payments");
    }
    // A failed build marks the test as failed but still returns an empty report, so callers must
    // check size or pointer before reading a vendor.
    models::Report1099 report(std::int32_t year, double threshold) {
        auto r = purchases::build_1099_report(co.db(), year, threshold);
        EXPECT_TRUE(r) << (r ? "" : r.error().message());
        return r ? *r : models::Report1099{};
    }
    // Points into the report passed in. Using it on a temporary works within one expression, as in
    // row_of(report(2025, 0), v)->total_payments, but the pointer must not be kept beyond it.
    static const models::Report1099Vendor* row_of(const models::Report1099& r, std::int64_t vendor) {
        for (const auto& v : r.vendors)
            if (v.vendor_id == vendor) return &v;
        return nullptr;
    }
};

TEST_F(Form1099, ThresholdAndYearBoundaries) {
    const std::int64_t at = co.vendor("At Threshold", true), below = co.vendor("Below", true),
                       edge = co.vendor("Year Edge", true);
    co.vendor("Never Paid", true);
    co.vendor("Not Eligible", false);
    pay(bill_for(at, "T-1", 600, {PurchasesCompany::bill_line(expense, 600)}), "2025-06-01", 600.0, bank);
    pay(bill_for(below, "T-2", 599.99, {PurchasesCompany::bill_line(expense, 599.99)}), "2025-06-01", 599.99, bank);
    // One bill paid on both sides of the new year: 700 belongs to 2025 and 900 to 2026.
    const std::int64_t eb = bill_for(edge, "T-3", 2000, {PurchasesCompany::bill_line(expense, 2000)});
    pay(eb, "2025-12-31", 700.0, bank);
    pay(eb, "2026-01-01", 900.0, bank);

    const auto y2025 = report(2025, 600);
    // Counts the eligible vendors before the threshold applies, including the one never paid; the
    // ineligible vendor is left out.
    EXPECT_EQ(y2025.total_vendors, 4);
    // The threshold is inclusive: 600.00 is reported and 599.99 is not.
    ASSERT_EQ(y2025.vendors_above_threshold, 2);
    EXPECT_EQ(y2025.vendors[0].company_name, "At Threshold");
    // The vendor paid 700 follows the one paid 600, so the list doesn't run from the largest total
    // down.
    EXPECT_EQ(y2025.vendors[1].total_payments, 700.0);
    EXPECT_DOUBLE_EQ(y2025.total_reportable_payments, 1300.0);
    EXPECT_EQ(y2025.counts, "all");
    EXPECT_EQ(y2025.vendors[0].tax_id_type, "ein");

    // With a threshold of 0 even vendors with no payments in the year are listed, with a total of
    // 0. A threshold of 0.01 is enough to drop them, as the check for 2027 shows.
    const auto y2026 = report(2026, 0);
    ASSERT_NE(row_of(y2026, edge), nullptr);
    EXPECT_EQ(row_of(y2026, edge)->total_payments, 900.0);
    EXPECT_EQ(row_of(y2026, edge)->payment_count, 1);
    EXPECT_EQ(row_of(y2026, below)->total_payments, 0.0);
    EXPECT_EQ(report(2027, 0.01).vendors.size(), 0u);
}

TEST_F(Form1099, VoidedAndCardPaymentsAsTheyCount) {
    const std::int64_t v = co.vendor("Contractor", true);
    const std::int64_t card = co.bank_account("Visa", "credit_card", co.account("2100"));
    const std::int64_t b = bill_for(v, "C-1", 5000, {PurchasesCompany::bill_line(expense, 5000)});
    const std::int64_t check = pay(b, "2025-02-01", 400.0, bank);
    // The voiding row has no method, yet it has to follow the check it voids: 400 - 400 adds
    // nothing to the total.
    pay(b, "2025-02-03", -400.0, bank, "", check);               // the check voided
    // Paid from a credit card account, so it is not counted even though its method says check.
    const std::int64_t on_card = pay(b, "2025-02-05", 300.0, card);
    // Taken on its own this row would look countable and pull the total down to 100 - 300 = -200.
    // It must be judged by the payment it voids.
    pay(b, "2025-02-06", -300.0, 0, "", on_card);                 // its voiding row has no account of its own
    // Here the method excludes the payment, although it came from an ordinary bank account. Its
    // voiding row again names no method and must be left out with it.
    const std::int64_t paypal = pay(b, "2025-02-07", 250.0, bank, "PayPal");
    pay(b, "2025-02-08", -250.0, bank, "", paypal);
    pay(b, "2025-02-09", 100.0, 0, "");                           // no bank account, no method: counts

    const auto r = report(2025, 0);
    const auto* row = row_of(r, v);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->total_payments, 100.0);
    EXPECT_EQ(row->payment_count, 2);  // the voided check once, and the last payment
}

TEST_F(Form1099, BankRegisterPaymentIsSplitOverItsExpenseLines) {
    const std::int64_t v = co.vendor("Painter", true);
    // There is no bill here: the vendor stands on the entry itself, and the entry's lines show
    // what the money was spent on.
    co.exec("INSERT INTO journal_entries (entry_number, entry_date, source_type, vendor_id, is_posted) VALUES "
            "('R-1', '2025-04-01', 'bank_register', " + std::to_string(v) + ", 1)");
    const std::string je = std::to_string(co.scalar_int("SELECT MAX(id) FROM journal_entries"));
    co.exec("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) VALUES (" + je +
            ", " + std::to_string(checking) + ", 0, 500), (" + je + ", " + std::to_string(expense) + ", 300, 0), (" +
            je + ", " + std::to_string(utilities) + ", 200, 0)");
    auto amounts = purchases::collect_1099_account_amounts(co.db(), 2025);
    ASSERT_TRUE(amounts) << amounts.error().message();
    // Amounts are keyed by vendor and account. The two debits of 300 and 200 share the 500
    // credited to checking, and a size of 2 shows that checking gets no key of its own.
    EXPECT_DOUBLE_EQ(amounts->at(std::make_pair(v, expense)), 300.0);
    EXPECT_DOUBLE_EQ(amounts->at(std::make_pair(v, utilities)), 200.0);
    EXPECT_EQ(amounts->size(), 2u);
    EXPECT_EQ(row_of(report(2025, 0), v)->total_payments, 500.0);

    // A reversed register entry no longer counts.
    co.exec("INSERT INTO journal_entries (entry_number, entry_date, source_type, reverses_entry_id, is_posted) VALUES "
            "('R-2', '2025-04-02', 'reversal', " + je + ", 1)");
    // The reversing entry has no lines, so its link to the first entry is enough to take the 500
    // out. The vendor is still listed, as the threshold is 0.
    EXPECT_EQ(row_of(report(2025, 0), v)->total_payments, 0.0);
}

TEST_F(Form1099, SelectedAccountsCountTheirShareOfEachPayment) {
    const std::int64_t v = co.vendor("Consultant", true);
    const std::int64_t b = bill_for(v, "S-1", 1000, {PurchasesCompany::bill_line(expense, 600),
                                                     PurchasesCompany::bill_line(utilities, 400)});
    // Half the bill is paid, so each line gets half: 500 x 600 / 1000 = 300 for supplies and 500 x
    // 400 / 1000 = 200 for utilities.
    pay(b, "2025-05-01", 500.0, bank);
    co.exec("INSERT INTO form_1099_settings (id, counts) VALUES (1, 'selected'); "
            "INSERT INTO form_1099_accounts (account_id) VALUES (" + std::to_string(expense) + ")");
    auto r = report(2025, 0);
    EXPECT_EQ(r.counts, "selected");
    ASSERT_EQ(r.counted_accounts.size(), 1u);
    EXPECT_EQ(r.counted_accounts[0], "6400 Office Supplies");
    const auto* row = row_of(r, v);
    ASSERT_NE(row, nullptr);
    // Just the chosen account's share counts. The three figures fit together: 300 counted plus 200
    // not counted is the 500 paid.
    EXPECT_DOUBLE_EQ(row->total_payments, 300.0);
    EXPECT_DOUBLE_EQ(row->paid_total, 500.0);
    EXPECT_DOUBLE_EQ(row->not_counted, 200.0);

    // The stored mode is matched by exact case. An unknown value is read as "all", so the full 500
    // counts again and no accounts are named, though the chosen account's row still exists.
    co.exec("UPDATE form_1099_settings SET counts = 'Selected'");
    r = report(2025, 0);
    EXPECT_EQ(r.counts, "all");
    EXPECT_DOUBLE_EQ(row_of(r, v)->total_payments, 500.0);
    EXPECT_TRUE(r.counted_accounts.empty());
}

TEST_F(Form1099, AForeignBillCountsTheDollarsThatLeftTheBank) {
    // A 3,000 EUR bill raised at 1.00 and paid when the euro stood at 1.10 took 3,300.00 from the bank;
    // beside a 2,500.00 dollar bill the vendor was paid 5,800.00. The void of the euro payment takes back
    // the same 3,300.00.
    co.exec("INSERT INTO exchange_rates (from_currency_code, to_currency_code, rate, effective_date) VALUES "
            "('EUR', 'USD', 1.0, '2025-01-01'), ('EUR', 'USD', 1.10, '2025-03-01')");
    const std::int64_t v = co.vendor("Euro Studio", true);
    auto euro = co.bill_record(v, "E-1", 3000, {PurchasesCompany::bill_line(expense, 3000)}, "2025-01-05");
    euro.currency_code = "EUR";
    const std::int64_t eb = co.bill(euro);
    // The bill takes the rate in force on its own date, 2025-01-05, not the later one of 1.10.
    ASSERT_DOUBLE_EQ(co.stored(eb).exchange_rate, 1.0);
    // The dollar bill uses another expense account, so the amounts of the two bills can be checked
    // apart.
    pay(bill_for(v, "D-1", 2500, {PurchasesCompany::bill_line(utilities, 2500)}), "2025-02-01", 2500.0, bank);
    // Recorded through the service rather than with pay(), because the dollars leaving the bank
    // are worked out when the payment is posted. The amount is in the bill's currency: 3,000 at
    // 1.10 is 3,300.00.
    models::BillPayment p;
    p.bill_id = eb;
    p.payment_date = "2025-03-10";
    p.amount = 3000;
    p.bank_account_id = bank;
    p.payment_method = "check";
    auto paid = purchases::record_bill_payment_tx(co.db(), p);
    ASSERT_TRUE(paid) << paid.error().message();

    auto r = report(2025, 2000);
    ASSERT_NE(row_of(r, v), nullptr);
    EXPECT_DOUBLE_EQ(row_of(r, v)->total_payments, 5800.0);
    EXPECT_DOUBLE_EQ(r.total_reportable_payments, 5800.0);
    auto amounts = purchases::collect_1099_account_amounts(co.db(), 2025);
    ASSERT_TRUE(amounts);
    // The expense account carries the full 3,300, including the 300 by which the rate moved after
    // the bill was raised.
    EXPECT_NEAR(amounts->at(std::pair{v, expense}), 3300.0, 1e-9);
    EXPECT_NEAR(amounts->at(std::pair{v, utilities}), 2500.0, 1e-9);

    auto stored = purchases::load_bill_payment(co.db(), *paid);
    ASSERT_TRUE(stored);
    const auto posting = co.scalar_int("SELECT id FROM journal_entries WHERE source_type = 'bill_payment' AND "
                                       "source_id = " + std::to_string(*paid));
    // The void needs the id of the entry that the payment posted, which is why it is looked up
    // first. It is dated in the same year, so it lowers the 2025 total.
    ASSERT_TRUE(purchases::void_bill_payment_posting(co.db(), *stored, posting, "Check for E-1", v, "2025-04-01",
                                                     std::nullopt));
    r = report(2025, 0);
    ASSERT_NE(row_of(r, v), nullptr);
    // Taking back 3,000 instead of the 3,300 that was counted would leave 2,800 here.
    EXPECT_DOUBLE_EQ(row_of(r, v)->total_payments, 2500.0);
}

}  // namespace
}  // namespace qv::test
