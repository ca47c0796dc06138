// The bank account store: the live balance, the list's order and retirement,
// the check before a save, the ledger account lookup and the summary.
#include <gtest/gtest.h>

#include "json/json.hpp"
#include "models/banking/bank_account.hpp"
#include "services/banking/bank_accounts.hpp"
#include "support/banking_company.hpp"

using namespace qv;
using qv::test::BankingCompany;

TEST(BankAccounts, ShowTheLedgerBalanceElseTheirOwn) {
    BankingCompany co;
    const auto checking = co.account("1010");
    // The ledger account is given a balance of its own, so the value loaded for the bank account
    // shows where it was read from.
    co.exec("UPDATE accounts SET current_balance = 1250.00 WHERE id = " + std::to_string(checking));
    const auto id = co.bank("Operating", checking, "checking", 0.0);
    auto a = banking::load_bank_account(co.db(), id);
    ASSERT_TRUE(a) << format_app_error(a.error());
    EXPECT_DOUBLE_EQ(a->current_balance, 1250.00);
    EXPECT_EQ(a->ledger_account_name, "Checking Account");
    EXPECT_EQ(a->ledger_account_number, "1010");

    // The ledger row gone (foreign keys off for the set-up only): the own balance shows.
    co.exec("UPDATE bank_accounts SET current_balance = 77.5 WHERE id = " + std::to_string(id));
    co.exec("PRAGMA foreign_keys = OFF; UPDATE bank_accounts SET ledger_account_id = 999999 WHERE id = " +
            std::to_string(id) + "; PRAGMA foreign_keys = ON;");
    auto gone = banking::load_bank_account(co.db(), id);
    ASSERT_TRUE(gone);
    EXPECT_DOUBLE_EQ(gone->current_balance, 77.5);
    EXPECT_FALSE(gone->ledger_account_name);
    // ... and when that is NULL too, the whole list fails.
    co.exec("UPDATE bank_accounts SET current_balance = NULL WHERE id = " + std::to_string(id));
    // One account without any balance makes the list an error; it is neither skipped nor shown as
    // zero.
    EXPECT_FALSE(banking::list_active_bank_accounts(co.db()));
}

TEST(BankAccounts, ListByteOrderRetireAndReactivate) {
    BankingCompany co;
    // Apple is stored before Zeta, so the expected order cannot come from the order of insertion.
    const auto a = co.bank("apple", co.account("1010"));
    const auto z = co.bank("Zeta", co.account("1020"), "Savings");
    auto list = banking::list_active_bank_accounts(co.db());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].name, "Zeta");  // capital Z sorts before lower-case a
    EXPECT_EQ((*list)[0].account_type, models::BankAccountType::Savings);

    ASSERT_TRUE(banking::deactivate_bank_account(co.db(), a));
    list = banking::list_active_bank_accounts(co.db());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    // Retiring keeps the row: the account leaves the active list but can still be loaded, and its
    // ledger account can still be looked up.
    auto retired = banking::load_bank_account(co.db(), a);
    ASSERT_TRUE(retired);
    EXPECT_FALSE(retired->is_active);
    EXPECT_EQ(*banking::bank_ledger_account_id(co.db(), a), co.account("1010"));

    retired->is_active = true;
    // The whole loaded record is written back with one field changed, so the other columns keep
    // their values.
    ASSERT_TRUE(banking::update_bank_account_row(co.db(), *retired));
    EXPECT_EQ(banking::list_active_bank_accounts(co.db())->size(), 2u);
    // Unknown ids change nothing and are no error; a missing id is refused.
    models::BankAccount ghost = *retired;
    ghost.id = 4242;
    EXPECT_TRUE(banking::update_bank_account_row(co.db(), ghost));
    EXPECT_TRUE(banking::deactivate_bank_account(co.db(), 4242));
    // An id that matches no row is accepted above, but a record with no id at all cannot say which
    // row it means and is refused.
    ghost.id.reset();
    EXPECT_EQ(format_app_error(banking::update_bank_account_row(co.db(), ghost).error()),
              "Validation error: Bank account ID required");
    // None of the writes above was aimed at Zeta, so its version must still be 0; an update that
    // reached too many rows would show here.
    EXPECT_EQ(co.scalar_int("SELECT row_version FROM bank_accounts WHERE id = " + std::to_string(z)), 0);
}

TEST(BankAccounts, LookupsOfUnknownIdsAreNotFound) {
    BankingCompany co;
    EXPECT_EQ(format_app_error(banking::load_bank_account(co.db(), 9).error()), "Not found: Bank account 9 not found");
    EXPECT_EQ(format_app_error(banking::bank_ledger_account_id(co.db(), 9).error()),
              "Not found: bank account 9 not found");
}

TEST(BankAccounts, ValidateChecksNameThenInstitution) {
    models::BankAccount a;
    // A name of spaces counts as empty.
    a.name = "   ";
    EXPECT_EQ(banking::validate_bank_account(a), "Validation error: Account name cannot be empty");
    a.name = "Operating";
    a.institution_name = "";
    EXPECT_EQ(banking::validate_bank_account(a), "Validation error: Institution name cannot be blank");
    // An institution name may be absent but not present and empty. The validator returns its
    // message, or nothing when the account is acceptable.
    a.institution_name.reset();
    EXPECT_FALSE(banking::validate_bank_account(a));
}

TEST(BankAccounts, SummaryCountsTheReviewStates) {
    BankingCompany co;
    const auto id = co.bank("Operating", co.account("1010"));
    // Two lines are left unreconciled, -25.10 and -4.90, which add up to -30.00. The matched
    // 100.00 and the excluded 7.00 count toward the total of 4 but not toward the unreconciled
    // amount.
    co.txn(id, "2024-01-02", -25.10);
    co.txn(id, "2024-01-03", -4.90);
    co.txn(id, "2024-01-04", 100.0, "Line", "matched");
    co.txn(id, "2024-01-05", 7.0, "Line", "excluded");
    auto s = banking::bank_account_summary(co.db(), id);
    ASSERT_TRUE(s);
    const std::string text = json::write(*s);
    // The text is compared up to the amount and the amount separately with a tolerance, because a
    // sum of doubles need not print as exactly -30.0.
    EXPECT_EQ(text.substr(0, text.find(",\"unreconciled_amount\"")),
              "{\"excluded\":1,\"matched\":1,\"reconciled\":0,\"total\":4,\"unreconciled\":2");
    EXPECT_NEAR(json::read<double>(*s->find("unreconciled_amount")).value(), -30.0, 1e-9);
    // An unknown account gives zeros rather than an error, and the sum over no lines must read
    // 0.0, not null.
    EXPECT_EQ(json::write(*banking::bank_account_summary(co.db(), 777)),
              "{\"excluded\":0,\"matched\":0,\"reconciled\":0,\"total\":0,\"unreconciled\":0,\"unreconciled_amount\":0.0}");
}
