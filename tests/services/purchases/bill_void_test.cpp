// Voiding a bill: every balance the bill and its payments moved is back where
// it was, each kind of payment refunded its own way, vendor credits given
// back, and a failing last step leaves nothing behind. Also the paid figures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "services/purchases/bill_void.hpp"
#include "services/purchases/bills.hpp"
#include "support/purchases_company.hpp"

namespace qv::test {
namespace {

// Each test starts from a company of its own and writes payments and credits as plain rows, so a
// journal entry exists for a payment just where the test posts one. The tests then void the bill
// and compare ledger balances, stored bill figures and credit rows with their state before. How a
// payment was posted decides what kind of refund is expected.
class BillVoid : public ::testing::Test {
protected:
    PurchasesCompany co;
    // Here checking is the ledger account used in journal lines, while bank is the bank account
    // row built on it and used in bill_payments.bank_account_id. The two ids are not
    // interchangeable.
    std::int64_t vendor = 0, expense = 0, checking = 0, bank = 0;
    void SetUp() override {
        vendor = co.vendor("Acme Supply");
        expense = co.account("6400");
        checking = co.account("1010");
        bank = co.bank_account("Operating", "checking", checking);
    }
    // Inserts the payment row and posts nothing; a caller that wants ledger movement adds it with
    // post_plain. The extra columns and values are pasted straight after the last fixed ones, so
    // both strings must start with a comma and name the same number of items. The bill's paid
    // figures stay stale until refresh.
    std::int64_t payment_row(std::int64_t bill_id, const std::string& date, double amount, double discount = 0,
                             const std::string& extra_cols = "", const std::string& extra_vals = "") {
        co.exec("INSERT INTO bill_payments (bill_id, payment_date, amount, discount_amount, bank_account_id" +
                extra_cols + ") VALUES (" + std::to_string(bill_id) + ", '" + date + "', " + std::to_string(amount) +
                ", " + std::to_string(discount) + ", " + std::to_string(bank) + extra_vals + ")");
        return co.scalar_int("SELECT MAX(id) FROM bill_payments");
    }
    // Applied amount, refunded amount and status are stored as given, with no check that they
    // agree. A caller that also links the credit to a bill has to pass matching figures itself.
    std::int64_t credit(const std::string& number, double amount, double applied, double refunded,
                        const std::string& status) {
        co.exec("INSERT INTO vendor_credits (credit_number, vendor_id, credit_date, amount, applied_amount, status, "
                "refunded_amount) VALUES ('" + number + "', " + std::to_string(vendor) + ", '2025-01-01', " +
                std::to_string(amount) + ", " + std::to_string(applied) + ", '" + status + "', " +
                std::to_string(refunded) + ")");
        return co.scalar_int("SELECT MAX(id) FROM vendor_credits");
    }
    // Adds the link between credit and bill but leaves the credit's applied_amount alone. That is
    // why credit() is given 60 as applied when 60 is applied here afterwards.
    void apply(std::int64_t credit_id, std::int64_t bill_id, double amount) {
        co.exec("INSERT INTO vendor_credit_applications (credit_id, bill_id, amount, applied_date) VALUES (" +
                std::to_string(credit_id) + ", " + std::to_string(bill_id) + ", " + std::to_string(amount) +
                ", '2025-03-05')");
    }
    // Joins the descriptions of all matching entries, so comparing with a single description also
    // proves that exactly one entry matched.
    std::string entry_text(const std::string& where) {
        return co.scalar_text("SELECT group_concat(description, ' / ') FROM journal_entries WHERE " + where);
    }
};

TEST_F(BillVoid, EveryBalanceReturnsAndEachPaymentIsRefundedItsOwnWay) {
    // Taken before the bill is posted, so equal balances at the end mean that bill, payments,
    // discounts and refunds together net to zero.
    const auto before = co.balances();
    const std::int64_t id =
        co.bill(co.bill_record(vendor, "B-1", 400.0, {PurchasesCompany::bill_line(expense, 400.0)}, "2025-03-01"));
    const std::int64_t ap = co.account("2000"), discounts = co.account("5100");

    // A payment with an entry of its own: the entry's source is the bill_payments row itself.
    const std::int64_t direct = payment_row(id, "2025-03-10", 100.0);
    co.post_plain("2025-03-10", "bill_payment", direct, ap, checking, 100.0);

    co.exec("INSERT INTO vendor_payments (payment_number, vendor_id, payment_date, amount, check_number, "
            "bank_account_id) VALUES ('BP-1000', " + std::to_string(vendor) + ", '2025-03-12', 95, '1001', " +
            std::to_string(bank) + ")");
    // The literal 1 is the id of the vendor payment just inserted, the first in a new database.
    // Its entries are posted under that vendor payment and not under this row, so the refund has
    // to be reached through vendor_payment_id. Cash of 95 and a discount of 5 take 100 off
    // payables.
    const std::int64_t by_check = payment_row(id, "2025-03-12", 95.0, 5.0, ", vendor_payment_id", ", 1");
    co.post_plain("2025-03-12", "vendor_payment", 1, ap, checking, 95.0);
    co.post_plain("2025-03-12", "vendor_payment", 1, ap, discounts, 5.0);

    // This payment is undone before the bill is voided: the -50 row and the opposite entry already
    // cancel it. Refunding it again would put 50 too much back in the bank, and no refund text
    // below names 2025-03-14.
    const std::int64_t undone = payment_row(id, "2025-03-14", 50.0);
    co.post_plain("2025-03-14", "bill_payment", undone, ap, checking, 50.0);
    payment_row(id, "2025-03-15", -50.0, 0, ", voids_payment_id", ", " + std::to_string(undone));
    co.post_plain("2025-03-15", "bill_payment_void", undone, checking, ap, 50.0);

    // All 60 applied from this credit went to the bill, so giving it back leaves 0 applied and the
    // status returns to open.
    const std::int64_t partly = credit("VC-1", 100, 60, 0, "applied");
    // Of the 100 used here, 60 was refunded and 40 goes to the bill. Giving back the 40 must leave
    // 60 and the refunded status, not reset the credit to open.
    const std::int64_t spent = credit("VC-2", 100, 100, 60, "refunded");
    apply(partly, id, 60);
    apply(spent, id, 40);
    // Settled so far: 100 + 95 + 5 in payments, 50 - 50 for the undone one, and 60 + 40 in
    // credits. That is 300 of 400, hence Partial.
    co.refresh(id);
    ASSERT_EQ(co.stored(id).status, models::BillStatus::Partial);
    (void)by_check;

    ASSERT_TRUE(purchases::void_bill_tx(co.db(), id));

    const auto after = co.balances();
    // The tolerance lies just under half a cent, so rounding noise passes while a difference of
    // one cent fails.
    for (const auto& [account, value] : before)
        EXPECT_NEAR(after.at(account), value, 0.0049) << "account " << account;
    const auto bill = co.stored(id);
    EXPECT_EQ(bill.status, models::BillStatus::Void);
    EXPECT_EQ(bill.amount_paid, 0.0);
    EXPECT_EQ(bill.balance_due, 0.0);
    // The bill lets go of its journal entry, although the entry and its counterpart stay in the
    // books.
    EXPECT_FALSE(bill.journal_entry_id);
    EXPECT_EQ(entry_text("description LIKE 'Void Bill%'"), "Void Bill B-1");
    // The wording tells the two kinds apart: "paid" for the vendor payment, "payment of" for the
    // payment with its own entry.
    EXPECT_EQ(entry_text("description LIKE 'Refund%' ORDER BY id"),
              "Refund for voided Bill B-1 (paid 2025-03-12) / Refund for voided Bill B-1 (payment of 2025-03-10)");
    // Refunds carry the local date of the void, not the dates of the payments they return.
    const std::string today = co.scalar_text("SELECT date('now', 'localtime')");
    EXPECT_EQ(co.scalar_text("SELECT group_concat(entry_date) FROM journal_entries WHERE description LIKE 'Refund%'"),
              today + "," + today);
    // Newest payment first. The vendor payment's refund: Dr bank 95, Dr purchase discounts 5, Cr payables 100.
    EXPECT_EQ(co.scalar_text("SELECT group_concat(account_id || ':' || debit_amount || ':' || credit_amount, ' ') FROM "
                             "journal_entry_lines WHERE journal_entry_id = (SELECT id FROM journal_entries WHERE "
                             "source_type = 'refund')"),
              std::to_string(checking) + ":95.0:0.0 " + std::to_string(discounts) + ":5.0:0.0 " + std::to_string(ap) +
                  ":0.0:100.0");
    EXPECT_EQ(co.scalar_text("SELECT applied_amount || ' ' || status FROM vendor_credits WHERE id = " +
                             std::to_string(partly)),
              "0.0 open");
    EXPECT_EQ(co.scalar_text("SELECT applied_amount || ' ' || status FROM vendor_credits WHERE id = " +
                             std::to_string(spent)),
              "60.0 refunded");
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM vendor_credit_applications"), 0);
    // Applications are deleted but payment rows are kept as history: the direct one, the one by
    // check, the undone one and its voiding row.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM bill_payments"), 4);

    // A second void changes nothing.
    const auto entries = co.scalar_int("SELECT COUNT(*) FROM journal_entries");
    // Voiding a bill that is already void succeeds without posting, so a repeated call can't
    // refund twice.
    ASSERT_TRUE(purchases::void_bill_tx(co.db(), id));
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries"), entries);
}

// Neither row has a journal entry behind it, so there is nothing to reverse and the refund is
// built from the row's amount. The 150.00 gives one balanced entry; 0.004 is less than a cent and
// gives none, which the single description proves.
TEST_F(BillVoid, PaymentsWithoutTheirOwnEntryGetANewRefund) {
    const std::int64_t id =
        co.bill(co.bill_record(vendor, "B-2", 200.0, {PurchasesCompany::bill_line(expense, 200.0)}, "2025-03-01"));
    payment_row(id, "2025-03-10", 150.0);
    payment_row(id, "2025-03-11", 0.004);
    ASSERT_TRUE(purchases::void_bill_tx(co.db(), id));
    EXPECT_EQ(entry_text("source_type = 'refund'"), "Refund for voided Bill B-2");
    EXPECT_EQ(co.scalar_text("SELECT group_concat(debit_amount || ':' || credit_amount, ' ') FROM journal_entry_lines "
                             "WHERE journal_entry_id = (SELECT id FROM journal_entries WHERE source_type = 'refund')"),
              "150.0:0.0 0.0:150.0");
}

TEST_F(BillVoid, AFailingStockStepLeavesNothingBehind) {
    co.exec("INSERT INTO products (id, name, quantity_on_hand, track_inventory) VALUES (7, 'Widget', 0, 1)");
    auto line = PurchasesCompany::bill_line(expense, 80.0);
    // Posting the bill raises the tracked product's stock from 0 to 4, so the void has stock to
    // take out again. That step is the one made to fail.
    line.product_id = 7;
    line.quantity = 4;
    const std::int64_t id = co.bill(co.bill_record(vendor, "B-3", 80.0, {line}, "2025-03-01"));
    const std::int64_t pid = payment_row(id, "2025-03-10", 30.0);
    co.post_plain("2025-03-10", "bill_payment", pid, co.account("2000"), checking, 30.0);
    const std::int64_t c = credit("VC-9", 50, 20, 0, "applied");
    apply(c, id, 20);
    // With 30 paid and 20 credited, 30 of the 80 remains owed, so the bill is Partial before the
    // attempt.
    co.refresh(id);
    const auto balances = co.balances();
    const auto entries = co.scalar_int("SELECT COUNT(*) FROM journal_entries");
    // Created after the bill is posted, so that it can stop just the void. It aborts the insert of
    // the stock adjustment, by which time other steps of the void may have written rows that must
    // be rolled back.
    co.exec("CREATE TEMP TRIGGER refuse_stock BEFORE INSERT ON stock_adjustments BEGIN "
            "SELECT RAISE(ABORT, 'stock refused'); END");

    auto refused = purchases::void_bill_tx(co.db(), id);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message().find("stock refused"), std::string::npos);
    // Compared exactly, with no tolerance: a rollback leaves the very same rows to add up.
    EXPECT_EQ(co.balances(), balances);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries"), entries);
    EXPECT_EQ(co.stored(id).status, models::BillStatus::Partial);
    // A completed void clears this link, so its presence shows that the bill row was rolled back
    // too.
    EXPECT_TRUE(co.stored(id).journal_entry_id);
    EXPECT_EQ(co.scalar_text("SELECT applied_amount FROM vendor_credits WHERE id = " + std::to_string(c)), "20.0");
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM vendor_credit_applications"), 1);
    EXPECT_EQ(co.scalar_text("SELECT quantity_on_hand FROM products WHERE id = 7"), "4.0");
}

TEST_F(BillVoid, RefreshComputesPaidFiguresFromPaymentsAndCredits) {
    struct RefreshCase {
        const char* name;
        // The voiding amount refers to the row inserted just before it, so a list can't begin with
        // a negative amount.
        std::vector<double> payments;  // a negative amount voids the payment before it
        double credit;
        models::BillStatus want;
        double want_paid;
    };
    // The status counts payments and credits together, while amount_paid holds payments alone:
    // 0.02 of credit makes the bill Partial with 0 paid. At 99.99 of 100.00 the cent left is
    // forgiven in the status, yet amount_paid is not rounded up.
    const std::vector<RefreshCase> cases = {
        {"a cent left counts as paid", {99.99}, 0.0, models::BillStatus::Paid, 99.99},
        {"two cents of credit only", {}, 0.02, models::BillStatus::Partial, 0.0},
        {"a voided payment counts zero", {50.0, -50.0}, 0.0, models::BillStatus::Unpaid, 0.0},
        {"nothing paid", {}, 0.0, models::BillStatus::Unpaid, 0.0},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The cases share one company, so the counter keeps bill numbers distinct; its new value
        // also numbers the credit below.
        const std::int64_t id = co.bill(co.bill_record(vendor, "R-" + std::to_string(++n), 100.0,
                                                       {PurchasesCompany::bill_line(expense, 100.0)}));
        std::int64_t last = 0;
        for (double amount : c.payments)
            last = amount < 0 ? payment_row(id, "2026-03-02", amount, 0, ", voids_payment_id", ", " + std::to_string(last))
                              : payment_row(id, "2026-03-02", amount);
        if (c.credit > 0) apply(credit("RC-" + std::to_string(n), 10, c.credit, 0, "applied"), id, c.credit);
        co.refresh(id);
        const auto bill = co.stored(id);
        EXPECT_EQ(bill.status, c.want) << c.name;
        EXPECT_DOUBLE_EQ(bill.amount_paid, c.want_paid) << c.name;
    }
}

}  // namespace
}  // namespace qv::test
