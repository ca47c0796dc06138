/*
 * Checks when accounts may be deleted, hidden, changed or looked up, on a new company for each
 * test. States that are awkward to reach through the store, such as a balance without entries, are
 * written by SQL; the store function is then called and its wording compared. Built-in accounts
 * have stricter rules than plain ones: they may be renamed and renumbered, but not deleted,
 * retyped or moved. Many steps build on the state the previous one left, so their order within a
 * test matters.
 */
#include <gtest/gtest.h>

#include "models/ledger/account.hpp"
#include "services/ledger/chart_of_accounts.hpp"
#include "services/ledger/default_accounts.hpp"
#include "services/ledger/posting.hpp"
#include "support/ledger_company.hpp"

using namespace qv;
using qv::test::entry;
using qv::test::LedgerCompany;
using qv::test::line;

namespace {

// Inserts through the store, then writes the balance by SQL, so the account can hold a balance
// with no journal line behind it.
std::int64_t add_plain_account(LedgerCompany& co, const std::string& number, double balance = 0.0) {
    models::Account a;
    a.account_number = number;
    a.name = "Plain " + number;
    a.account_type_id = 15;
    auto id = ledger::insert_account(co.db(), a);
    EXPECT_TRUE(id);
    co.exec("UPDATE accounts SET current_balance = " + std::to_string(balance) + " WHERE id = " + std::to_string(*id));
    return *id;
}

// Gives the bare message, without the kind that format_app_error puts in front, such as "Not
// found: ".
std::string delete_message(LedgerCompany& co, std::int64_t id) {
    auto r = ledger::delete_account_row(co.db(), id);
    return r ? std::string("deleted") : r.error().message();
}

}  // namespace

TEST(ChartOfAccounts, DeleteRules) {
    LedgerCompany co;
    EXPECT_EQ(delete_message(co, co.account("1000")),
              "This is a built-in account that the software posts to automatically, so it can't be deleted.");
    const auto used = "Cannot delete an account that has been used in transactions. Deactivate it instead.";
    // One cent of balance is enough to count as used, even though nothing was ever posted to the
    // account.
    EXPECT_EQ(delete_message(co, add_plain_account(co, "7001", 0.01)), used);
    // Negative zero equals zero, so the same account now counts as unused and can go.
    co.exec("UPDATE accounts SET current_balance = -0.0 WHERE account_number = '7001'");
    EXPECT_EQ(delete_message(co, co.account("7001")), "deleted");

    const auto parent = add_plain_account(co, "7002");
    const auto child = add_plain_account(co, "7003");
    co.exec("UPDATE accounts SET parent_account_id = " + std::to_string(parent) + " WHERE id = " + std::to_string(child));
    EXPECT_EQ(delete_message(co, parent),
              "Cannot delete an account that has sub-accounts. Delete or re-parent those first.");
    co.exec("INSERT INTO bank_accounts (name, ledger_account_id) VALUES ('B', " + std::to_string(child) + ")");
    // The child has no balance and no sub-accounts; the bank account that points to it is the only
    // thing in the way, and the message names that kind of record.
    EXPECT_EQ(delete_message(co, child),
              "This account is in use by bank accounts, so it can't be deleted. Deactivate it instead.");
    auto missing = ledger::delete_account_row(co.db(), 424242);
    ASSERT_FALSE(missing);
    EXPECT_EQ(format_app_error(missing.error()), "Not found: Account 424242 not found");
}

TEST(ChartOfAccounts, HidingABuiltInAccountNeedsItUnused) {
    LedgerCompany co;
    const auto rent = co.account("6200");  // not built in: may be hidden with a balance
    const auto wages = co.account("6000");  // built in
    // Tries to hide the account through the store, then makes it active again by SQL whatever the
    // outcome, so that each call starts from an active account.
    auto hide = [&](std::int64_t id) {
        auto a = ledger::load_account(co.db(), id);
        EXPECT_TRUE(a);
        a->is_active = false;
        auto r = ledger::update_account_row(co.db(), *a);
        co.exec("UPDATE accounts SET is_active = 1 WHERE id = " + std::to_string(id));
        return r ? std::string("hidden") : r.error().message();
    };
    co.exec("UPDATE accounts SET current_balance = 99 WHERE id = " + std::to_string(rent));
    EXPECT_EQ(hide(rent), "hidden");

    struct Case {
        double balance;
        int lines;
        std::string result;
    };
    const std::string who = "6000 — Salaries & Wages";
    // Less than half a cent counts as no balance: 0.004 rounds to 0.00 and may be hidden, 0.006
    // rounds to 0.01 and may not. The last two rows check the singular and plural wording.
    const Case cases[] = {
        {0.004, 0, "hidden"},
        {0.006, 0, who + " has a balance, so it can't be hidden. Built-in accounts can only be hidden while they're unused."},
        {0.0, 1, who + " has 1 transaction posted to it, so it can't be hidden. Built-in accounts can only be hidden while they're unused."},
        {0.0, 2, who + " has 2 transactions posted to it, so it can't be hidden. Built-in accounts can only be hidden while they're unused."},
    };
    for (const auto& c : cases) {
        // Clears the previous case's entries, so the last case counts 2 transactions and not 3.
        co.exec("DELETE FROM journal_entries");
        for (int i = 0; i < c.lines; ++i)
            ASSERT_TRUE(ledger::post_new_journal_entry(
                co.db(), entry("H-" + std::to_string(i), "2025-01-01", {line(wages, 1, 0), line(rent, 0, 1)})));
        // Set after posting, so the balance is the case's own figure whatever the entries did to
        // it. At 0.0 the transactions alone must block the hiding.
        co.exec("UPDATE accounts SET current_balance = " + std::to_string(c.balance) + " WHERE id = " + std::to_string(wages));
        EXPECT_EQ(hide(wages), c.result) << c.balance << " " << c.lines;
    }
}

TEST(ChartOfAccounts, BuiltInTypeAndParentStayNumbersStayUnique) {
    LedgerCompany co;
    auto cash = ledger::load_account(co.db(), co.account("1000"));
    ASSERT_TRUE(cash);
    // Type and parent are both changed, and the answer speaks of the type; the parent rule shows
    // only when the parent alone is changed, as below.
    auto both = *cash;
    both.account_type_id = 5;
    both.parent_account_id = co.account("1010");
    auto r = ledger::update_account_row(co.db(), both);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "The type of a built-in account can't be changed — it decides where the account "
                                   "appears on your statements. You can rename it, renumber it, add a description, "
                                   "and hide it if you don't use it.");
    auto parent_only = *cash;
    parent_only.parent_account_id = co.account("1010");
    r = ledger::update_account_row(co.db(), parent_only);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message().find("The parent account of a built-in account"), std::string::npos);

    // A number already in use is refused with the name of the account that holds it, so the user
    // can find it.
    auto taken = *cash;
    taken.account_number = "1010";
    r = ledger::update_account_row(co.db(), taken);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(),
              "Account number 1010 is already used by Checking Account. Account numbers must be unique.");

    // The number and the name of a built-in account are free to change, and both are saved in one
    // update.
    auto renumbered = *cash;
    renumbered.account_number = "1001";
    renumbered.name = "Petty Cash";
    ASSERT_TRUE(ledger::update_account_row(co.db(), renumbered));
    EXPECT_EQ(co.scalar_text("SELECT name FROM accounts WHERE account_number = '1001'"), "Petty Cash");

    // Number and name are filled in, so the missing id is the only thing to refuse.
    models::Account none;
    none.account_number = "1";
    none.name = "x";
    auto no_id = ledger::update_account_row(co.db(), none);
    ASSERT_FALSE(no_id);
    EXPECT_EQ(no_id.error().message(), "Account ID required");
}

// Blanks alone count as empty. With both fields blank only the number is reported, and a valid
// account gives no message at all.
TEST(ChartOfAccounts, ValidateReportsTheNumberFirst) {
    models::Account a;
    a.account_number = "  ";
    a.name = " ";
    EXPECT_EQ(ledger::validate_account(a), "Validation error: Account number cannot be empty");
    a.account_number = "9000";
    EXPECT_EQ(ledger::validate_account(a), "Validation error: Account name cannot be empty");
    a.name = "Fine";
    EXPECT_FALSE(ledger::validate_account(a));
}

TEST(DefaultAccounts, RoleFirstThenNumberAndReadsNeverReactivate) {
    LedgerCompany co;
    const auto cash = co.account("1000");
    // Only the number changes; the role stays on the row, so asking for "1000" must still find
    // this account under its new number 1001.
    co.exec("UPDATE accounts SET account_number = '1001' WHERE id = " + std::to_string(cash));
    auto by_role = ledger::find_default_account_id(co.db(), "1000");
    ASSERT_TRUE(by_role);
    EXPECT_EQ(*by_role, cash);

    // Without the role the plain number decides.
    co.exec("UPDATE accounts SET system_role = NULL WHERE id = " + std::to_string(cash));
    // The old cash account now has neither the role nor the number, so this new row is the only
    // match for "1000".
    co.exec("INSERT INTO accounts (account_number, name, account_type_id) VALUES ('1000', 'Other cash', 1)");
    auto by_number = ledger::find_default_account_id(co.db(), "1000");
    ASSERT_TRUE(by_number);
    EXPECT_EQ(*by_number, co.account("1000"));

    auto missing = ledger::find_default_account_id(co.db(), "8888");
    ASSERT_FALSE(missing);
    EXPECT_EQ(format_app_error(missing.error()), "Not found: Account 8888 not found");

    const auto ar = co.account("1100");
    co.exec("UPDATE accounts SET is_active = 0 WHERE id = " + std::to_string(ar));
    // A plain lookup finds the hidden account and leaves it hidden. It has to run first, because
    // the call below changes the flag.
    ASSERT_TRUE(ledger::find_default_account_id(co.db(), "1100"));
    EXPECT_EQ(co.scalar_int("SELECT is_active FROM accounts WHERE id = " + std::to_string(ar)), 0);
    // Unlike the lookup above, this call makes the hidden account active again as it returns the
    // id.
    ASSERT_TRUE(ledger::account_id_for_default_number(co.db(), "1100"));
    EXPECT_EQ(co.scalar_int("SELECT is_active FROM accounts WHERE id = " + std::to_string(ar)), 1);
}
