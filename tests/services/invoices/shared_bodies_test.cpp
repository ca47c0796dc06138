// The storage halves other areas run in their transactions: the 1099 choice
// (refused whole on an unknown account), a new bill with its posting, and
// the removal of a deposit.
#include <gtest/gtest.h>

#include <string>

#include "models/purchases/bill.hpp"
#include "services/invoices/shared_bodies.hpp"
#include "support/purchases_company.hpp"

namespace qv::test {
namespace {

TEST(SharedBodies, Form1099ChoiceIsReplacedWholeOrNotAtAll) {
    PurchasesCompany co;
    const std::int64_t a = co.account("6400"), b = co.account("6000");
    const std::int64_t first[] = {a};
    ASSERT_TRUE(invoices::save_form_1099_accounts_tx(co.db(), "selected", first));
    // The valid account comes first and the unknown one second, so a save that wrote as it went
    // would leave 6000 or the "all" setting behind. Both the account list and the setting must
    // still hold the first choice.
    const std::int64_t bad[] = {b, 99999};
    auto r = invoices::save_form_1099_accounts_tx(co.db(), "all", bad);
    ASSERT_FALSE(r);
    EXPECT_EQ(format_app_error(r.error()), "Not found: account 99999 not found");
    EXPECT_EQ(co.scalar_int("SELECT account_id FROM form_1099_accounts"), a);
    EXPECT_EQ(co.scalar_text("SELECT counts FROM form_1099_settings"), "selected");
}

TEST(SharedBodies, NewBillIsStoredAndPosted) {
    PurchasesCompany co;
    const auto vendor = co.vendor("Acme Supply");
    auto bill = co.bill_record(vendor, "B-9", 40.0, {PurchasesCompany::bill_line(co.account("6400"), 40.0)}, "2026-03-01");
    // The body is run inside a transaction opened by the caller, so the bill and its posting are
    // committed or undone together.
    auto id = db::with_transaction(co.db(), [&] { return invoices::create_bill_body(co.db(), bill); });
    ASSERT_TRUE(id) << id.error().message();
    // COALESCE turns a missing link into 0, so a bill stored without a journal entry fails here.
    EXPECT_NE(co.scalar_int("SELECT COALESCE(journal_entry_id, 0) FROM bills WHERE id = " + std::to_string(*id)), 0);
    // The 40.00 owed is a credit on account 2000, and credits show as negative balances.
    EXPECT_EQ(co.balance(co.account("2000")), -40.0);
}

TEST(SharedBodies, RemovedDepositReturnsItsPayments) {
    PurchasesCompany co;
    const auto bank = co.bank_account("Operating", "checking", co.account("1010"));
    // Parents are inserted before children, because the payment finds its invoice and deposit
    // through MAX(id), the row just added.
    co.exec("INSERT INTO deposits (deposit_number, deposit_date, bank_account_id, total) VALUES ('DEP-1', "
            "'2026-03-01', " + std::to_string(bank) + ", 10)");
    co.exec("INSERT INTO customers (company_name) VALUES ('C')");
    co.exec("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date) VALUES ('I', "
            "(SELECT MAX(id) FROM customers), '2026-03-01', '2026-03-01')");
    co.exec("INSERT INTO payments (invoice_id, payment_date, amount, deposit_id) VALUES ((SELECT MAX(id) FROM "
            "invoices), '2026-03-01', 10, (SELECT MAX(id) FROM deposits))");
    ASSERT_TRUE(invoices::remove_deposit_tx(co.db(), co.scalar_int("SELECT MAX(id) FROM deposits"), "DEP-1", std::nullopt));
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM deposits"), 0);
    // The payment itself survives with its link cleared, so it is free to go into another deposit.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM payments WHERE deposit_id IS NULL"), 1);
}

}  // namespace
}  // namespace qv::test
