// The received-payment bodies: receipt numbering, the booking with its one
// entry, payments rows and leftover credit, its removal, the undo of a
// returned check, and the Web Connector import.
#include <gtest/gtest.h>

#include <string>

#include "models/sales/invoice.hpp"
#include "services/sales/new_invoice.hpp"
#include "services/sales/received_payment_bodies.hpp"
#include "support/invoice_company.hpp"

namespace qv::test {
namespace {

// Books, reopens and removes a customer receipt by calling the service bodies directly, then reads
// the tables back with SQL. A booking goes in; a receipt row, one journal entry, payments rows and
// a customer credit come out, and the undo and the removal are handed the ids of those rows. The
// fixture supplies a sent invoice to pay and a booking whose split each test fills in.
class ReceivedBodies : public ::testing::Test {
protected:
    InvoiceCompany co;
    // ASSERT can't stand in a function that returns a value, so a failed save is reported by
    // EXPECT and a default Invoice is handed back.
    models::Invoice sent(double price) {
        auto r = sales::save_new_invoice(
            co.db(), co.record(models::InvoiceStatus::Sent, {InvoiceCompany::item("Work", 1, price)}));
        EXPECT_TRUE(r);
        return r ? *r : models::Invoice{};
    }
    // Leaves applications and unapplied to the test. In the tests that store it, the two add up to
    // amount, as in 75 + 25 = 100.
    sales::ReceivedPaymentBooking booking(double amount) {
        sales::ReceivedPaymentBooking b;
        b.customer_id = co.customer_id;
        b.customer_name = "Acme Supply";
        b.payment_date = "2026-03-10";
        b.amount = amount;
        b.payment_method = "check";
        b.deposit_account_id = co.account("1010");
        b.receivable_account_id = co.account("1100");
        return b;
    }
    std::string next() { return sales::next_payment_receipt_number(co.db()).value_or("?"); }
};

TEST_F(ReceivedBodies, ReceiptNumbers) {
    EXPECT_EQ(next(), "PMT-1000");
    co.exec("INSERT INTO customer_credits (credit_number, customer_id, credit_date) VALUES ('CM-7', 1, '2026-01-01')");
    // A credit numbered CM-7 is outside the PMT- series and moves nothing.
    EXPECT_EQ(next(), "PMT-1000");
    for (int n = 1000; n <= 1004; ++n)
        co.exec("INSERT INTO received_payments (receipt_number, customer_id, payment_date, amount) VALUES ('PMT-" +
                std::to_string(n) + "', 1, '2026-01-01', 1)");
    EXPECT_EQ(next(), "PMT-1005");
    // A leftover credit carries its receipt's number, so credits count towards the highest PMT
    // number too: receipts end at 1004, this credit is 2000, and the next number is 2001.
    co.exec("INSERT INTO customer_credits (credit_number, customer_id, credit_date) VALUES ('PMT-2000', 1, '2026-01-01')");
    EXPECT_EQ(next(), "PMT-2001");
}

TEST_F(ReceivedBodies, DescriptionExample) {
    auto b = booking(100);
    b.reference_number = "4471";
    b.applications = {{"INV-1001", 1, 50}, {"INV-1003", 2, 25}};
    b.unapplied = 25;
    EXPECT_EQ(sales::received_payment_description(b, "PMT-1004"),
              "PMT-1004 from Acme Supply (4471): INV-1001, INV-1003, 25.00 on account");
    b.applications.clear();
    b.reference_number.reset();
    // Half a cent left over adds no "on account" part, and with no invoices either the colon goes
    // as well.
    b.unapplied = 0.005;
    EXPECT_EQ(sales::received_payment_description(b, "PMT-1"), "PMT-1 from Acme Supply");
}

TEST_F(ReceivedBodies, BookingRemovalAndReturnUndo) {
    auto inv = sent(100);
    auto b = booking(100);
    b.applications = {{inv.invoice_number, *inv.id, 75}};
    b.unapplied = 25;
    auto id = db::with_transaction(co.db(), [&] { return sales::receive_customer_payment_tx(co.db(), b); });
    ASSERT_TRUE(id) << id.error().message();
    const auto entry = co.scalar_int("SELECT journal_entry_id FROM received_payments");
    // Receivables are credited with the full 100, the 25 on account included, while the payments
    // row holds just the 75 applied.
    EXPECT_EQ(co.entry_lines(entry), (std::vector<std::string>{"1010:100.00:0.00", "1100:0.00:100.00"}));
    EXPECT_EQ(co.scalar_text("SELECT amount || ' ' || notes FROM payments"), "75.0 Part of PMT-1000");
    EXPECT_EQ(co.scalar_text("SELECT credit_number || ' ' || amount || ' ' || notes FROM customer_credits"),
              "PMT-1000 25.0 Unapplied from payment PMT-1000");
    // The 25 left on account does not lower the invoice's balance: 100 - 75 = 25 is still owed.
    EXPECT_EQ(co.real("SELECT balance_due FROM invoices"), 25.0);
    co.expect_receivables_identity();

    // A returned check of it (-75 row), then undone: the credit reopens at 100 less what the rows still pay.
    const auto pay = co.scalar_int("SELECT id FROM payments");
    co.exec("INSERT INTO payments (invoice_id, payment_date, amount, received_payment_id, returns_payment_id) VALUES (" +
            std::to_string(*inv.id) + ", '2026-03-12', -15, " + std::to_string(*id) + ", " + std::to_string(pay) + ")");
    const auto ret = co.scalar_int("SELECT MAX(id) FROM payments");
    co.exec("UPDATE received_payments SET bounced_at = '2026-03-12'");
    // With the credit emptied by hand, the undo has to work its amount out again: 100 - 75 = 25
    // once the -15 row no longer counts. If that row still counted, the rows would pay 60 and the
    // credit would come out at 40.
    co.exec("UPDATE customer_credits SET amount = 0");
    // Each pair is a payments row id and the id of the invoice it belongs to.
    const std::pair<std::int64_t, std::int64_t> rows[] = {{ret, *inv.id}};
    ASSERT_TRUE(sales::undo_returned_check_tx(co.db(), rows, "received_payment", *id));
    EXPECT_EQ(co.real("SELECT amount FROM customer_credits"), 25.0);
    EXPECT_EQ(co.scalar_text("SELECT COALESCE(bounced_at, 'none') FROM received_payments"), "none");

    const std::pair<std::int64_t, std::int64_t> paid[] = {{pay, *inv.id}};
    ASSERT_TRUE(db::with_transaction(co.db(), [&] {
        return sales::delete_received_payment_tx(co.db(), *id, co.scalar_int("SELECT id FROM customer_credits"),
                                                    paid);
    }));
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM customer_credits"), 0);
    EXPECT_EQ(co.real("SELECT balance_due FROM invoices"), 100.0);
    co.expect_receivables_identity();
}

TEST_F(ReceivedBodies, NothingAppliedLeavesAllOnAccount) {
    auto b = booking(50);
    b.unapplied = 50;
    ASSERT_TRUE(sales::receive_customer_payment_tx(co.db(), b));
    EXPECT_EQ(co.scalar_text("SELECT description FROM journal_entries"), "PMT-1000 from Acme Supply: 50.00 on account");
    EXPECT_EQ(co.real("SELECT amount FROM customer_credits"), 50.0);
}

TEST_F(ReceivedBodies, ImportRecordsEachApplication) {
    sales::ImportedPayment none;
    none.payment_date = "2026-03-10";
    // 0.004 is under half a cent and counts as nothing, like the plain 0, so a list with entries
    // can still apply nothing.
    none.applications = {{1, 0.004}, {1, 0}};
    auto refused = sales::import_received_payment_tx(co.db(), none);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "The payment applies nothing.");

    sales::ImportedPayment three = none;
    three.external_ref = "QB-7";
    three.applications.clear();
    for (int i = 0; i < 3; ++i) three.applications.push_back({*sent(10).id, 10});
    auto first = db::with_transaction(co.db(), [&] { return sales::import_received_payment_tx(co.db(), three); });
    ASSERT_TRUE(first) << first.error().message();
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM payments WHERE to_undeposited_funds = 1"), 3);
    // The payment becomes three rows, but its reference sits on one of them, the row whose id is
    // returned, so a lookup by QB-7 finds a single row.
    EXPECT_EQ(co.scalar_int("SELECT id FROM payments WHERE external_ref = 'QB-7'"), *first);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM payments WHERE external_ref IS NOT NULL"), 1);
}

}  // namespace
}  // namespace qv::test
