// The purchases storage halves other areas run in their transactions: the
// 1099 choice (refused whole on an unknown account) and a new bill with its
// posting.
#include <gtest/gtest.h>

#include <string>

#include "models/purchases/bill.hpp"
#include "services/purchases/stored_bodies.hpp"
#include "support/purchases_company.hpp"

namespace qv::test {
namespace {

// The second call puts a valid account before the unknown one and also changes the mode. Code that
// wrote as it went would leave 6000 or "all" behind, so the last two checks look for the first
// choice, untouched in both tables.
TEST(PurchasesStoredBodies, Form1099ChoiceIsReplacedWholeOrNotAtAll) {
    PurchasesCompany co;
    const std::int64_t a = co.account("6400"), b = co.account("6000");
    const std::int64_t first[] = {a};
    ASSERT_TRUE(purchases::save_form_1099_accounts_tx(co.db(), "selected", first));
    const std::int64_t bad[] = {b, 99999};
    auto r = purchases::save_form_1099_accounts_tx(co.db(), "all", bad);
    ASSERT_FALSE(r);
    EXPECT_EQ(format_app_error(r.error()), "Not found: account 99999 not found");
    EXPECT_EQ(co.scalar_int("SELECT account_id FROM form_1099_accounts"), a);
    EXPECT_EQ(co.scalar_text("SELECT counts FROM form_1099_settings"), "selected");
}

// The body is run inside a transaction opened by its caller, here with_transaction, so the bill
// and its journal entry are committed or dropped together.
TEST(PurchasesStoredBodies, NewBillIsStoredAndPosted) {
    PurchasesCompany co;
    const auto vendor = co.vendor("Acme Supply");
    auto bill = co.bill_record(vendor, "B-9", 40.0, {PurchasesCompany::bill_line(co.account("6400"), 40.0)}, "2026-03-01");
    auto id = db::with_transaction(co.db(), [&] { return purchases::create_bill_body(co.db(), bill); });
    ASSERT_TRUE(id) << id.error().message();
    EXPECT_NE(co.scalar_int("SELECT COALESCE(journal_entry_id, 0) FROM bills WHERE id = " + std::to_string(*id)), 0);
    // The 40.00 owed shows as a negative balance, since Accounts Payable is a credit account.
    EXPECT_EQ(co.balance(co.account("2000")), -40.0);
}

}  // namespace
}  // namespace qv::test
