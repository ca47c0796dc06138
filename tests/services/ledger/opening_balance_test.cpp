/*
 * Sets opening balances on a test company's accounts and reads the books back, to pin the side
 * each amount is posted on, its rounding, what a second setting replaces and what is refused.
 * set() writes through set_account_opening_balance and overview() reads through
 * read_opening_balances, while sides() and opening_entries() query the journal tables directly, so
 * the postings are checked apart from the reader. Each test gets a company of its own, and the
 * account ids looked up at its start are shared by the helpers and the tests.
 */
#include "services/ledger/opening_balance.hpp"

#include <gtest/gtest.h>

#include <string>

#include "json/json.hpp"
#include "models/ledger/opening_balances.hpp"
#include "support/ledger_company.hpp"

using namespace qv;
using qv::test::LedgerCompany;

namespace {

class OpeningBalance : public ::testing::Test {
protected:
    // Must stay the first member: the ids below are initialised from it, and members are built in
    // the order they are declared.
    LedgerCompany co;
    std::int64_t checking = co.account("1010");
    std::int64_t card = co.account("2100");
    std::int64_t equity = co.account("3900");

    // A failed ASSERT leaves only this helper, not the calling test, which goes on with a failure
    // already recorded.
    void set(std::int64_t account, const char* date, double amount) {
        auto r = ledger::set_account_opening_balance(co.db(), account, date, amount);
        ASSERT_TRUE(r) << r.error().message();
    }
    // Uses EXPECT because ASSERT can't be used in a function that returns a value; on an error the
    // caller gets an empty overview.
    models::OpeningBalances overview() {
        auto r = ledger::read_opening_balances(co.db());
        EXPECT_TRUE(r) << (r ? "" : r.error().message());
        return r ? *r : models::OpeningBalances{};
    }
    // "debit/credit" of the account's line in its opening entry.
    std::string sides(std::int64_t account) {
        // Opening Balance Equity has a line in each opening entry, so asking for its sides gives a
        // clear answer only while one such entry exists.
        return co.scalar_text(
            "SELECT printf('%.2f/%.2f', l.debit_amount, l.credit_amount) FROM journal_entries je JOIN "
            "journal_entry_lines l ON l.journal_entry_id = je.id WHERE je.source_type = 'opening_balance' AND "
            "l.account_id = " + std::to_string(account));
    }
    std::int64_t opening_entries() {
        return co.scalar_int("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'opening_balance'");
    }
};

TEST_F(OpeningBalance, PostsOnTheSideOfTheNormalBalance) {
    // The posted description carries the account's name, so the name is set here to make the
    // expected text certain.
    co.exec("UPDATE accounts SET name = 'Checking' WHERE account_number = '1010'");
    set(checking, "2025-01-01", 1500.00);
    EXPECT_EQ(sides(checking), "1500.00/0.00");
    EXPECT_EQ(sides(equity), "0.00/1500.00");
    // Only the OB- prefix of the entry number is checked; the rest of the number is left open.
    EXPECT_EQ(co.scalar_text("SELECT entry_number || '|' || entry_date || '|' || description || '|' || source_id || "
                             "'|' || is_posted FROM journal_entries WHERE source_type = 'opening_balance'")
                  .substr(0, 3),
              "OB-");
    // source_id holds the account's id, which ties the opening entry to the account it was set
    // for.
    EXPECT_EQ(co.scalar_text("SELECT entry_date || '|' || description || '|' || source_id FROM journal_entries"),
              "2025-01-01|Opening balance — 1010 Checking|" + std::to_string(checking));
    // Both lines repeat the entry's description and are numbered from 1.
    EXPECT_EQ(co.scalar_text("SELECT GROUP_CONCAT(description || '@' || line_order, ';') FROM journal_entry_lines"),
              "Opening balance — 1010 Checking@1;Opening balance — 1010 Checking@2");
    EXPECT_DOUBLE_EQ(co.balance(checking), 1500);
    // co.balance gives debits minus credits, so the 1500 credited to equity reads as -1500.
    EXPECT_DOUBLE_EQ(co.balance(equity), -1500);

    set(card, "2025-01-01", 350.00);  // a credit-normal account
    // A positive amount means the account's normal side, so 350 on the card becomes a credit where
    // checking got a debit.
    EXPECT_EQ(sides(card), "0.00/350.00");
    // Clears the checking and card entries, so that the equity line read below can only come from
    // the next one. Lines go before the entries they refer to.
    co.exec("DELETE FROM journal_entry_lines; DELETE FROM journal_entries;");
    set(checking, "2025-01-01", -200.00);  // overdrawn
    // A negative amount is never stored as such: -200 on a debit-normal account becomes a credit
    // of 200, and equity takes the debit.
    EXPECT_EQ(sides(checking), "0.00/200.00");
    EXPECT_EQ(sides(equity), "200.00/0.00");
}

TEST_F(OpeningBalance, SettingAgainKeepsOneEntryOfTheSecondAmountRoundedToCents) {
    set(checking, "2025-01-01", 1500.00);
    set(checking, "2025-01-02", 1200.125);
    // The second call replaced the first entry, although its date is different.
    EXPECT_EQ(opening_entries(), 1);
    // 1200.125 is 120012.5 cents, and a half cent rounds away from zero, giving 1200.13.
    EXPECT_EQ(sides(checking), "1200.13/0.00");
    EXPECT_DOUBLE_EQ(co.balance(checking), 1200.13);
    // If the first entry had been kept beside the new one, equity would stand at -2700.13.
    EXPECT_DOUBLE_EQ(co.balance(equity), -1200.13);
    auto o = overview();
    ASSERT_EQ(o.accounts.size(), 1u);
    EXPECT_DOUBLE_EQ(o.accounts[0].amount, 1200.13);
    EXPECT_EQ(o.accounts[0].date, "2025-01-02");
    EXPECT_EQ(o.as_of, "2025-01-02");
    // The overview states equity with credits positive, the opposite sign of co.balance above.
    EXPECT_DOUBLE_EQ(o.equity_balance, 1200.13);

    set(card, "2025-01-01", -0.125);
    // Two rules meet here: -0.125 rounds away from zero to -0.13, and a negative amount on a
    // credit-normal account goes to the debit side.
    EXPECT_EQ(sides(card), "0.13/0.00");
    EXPECT_DOUBLE_EQ(overview().accounts.at(1).amount, -0.13);  // by account number: 1010, then 2100

    // Below half a cent: the entry goes and none comes.
    set(checking, "2025-01-01", 0.004);
    // The one entry left belongs to the card; 0.004 rounds to no cents, so checking has none.
    EXPECT_EQ(opening_entries(), 1);
    EXPECT_DOUBLE_EQ(co.balance(checking), 0);
    // The amounts 1500, 1200.125 and 0.004 were set on checking, and each left an audit row,
    // including the last, which only removed an entry.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM audit_log WHERE table_name = 'accounts' AND record_id = " +
                            std::to_string(checking)),
              3);
    // OFFSET 1 picks the second audit row, from the 1200.125 call. Its new_values hold the rounded
    // amount and the new date, and old_values is an empty object.
    EXPECT_EQ(co.scalar_text("SELECT old_values || new_values FROM audit_log WHERE table_name = 'accounts' ORDER BY "
                             "id LIMIT 1 OFFSET 1"),
              R"({}{"as_of":"2025-01-02","opening_balance":1200.13})");
}

TEST_F(OpeningBalance, RefusalsBeforeAnythingIsWritten) {
    // The expected texts include the prefix that format_app_error adds, so the kind of error is
    // checked along with its words.
    struct Case {
        std::string number;
        const char* date;
        std::string message;
    } cases[] = {
        {"1010", "2025-02-30", "Validation error: Opening balance date must be a valid date in YYYY-MM-DD format"},
        {"1010", "", "Validation error: Opening balance date cannot be empty"},
        {"1100", "2025-01-01",
         "Validation error: Enter what customers owed as their open invoices, so each can be paid when the money "
         "comes in."},
        {"2000", "2025-01-01",
         "Validation error: Enter what you owed vendors as their unpaid bills, so each can be paid the ordinary way."},
        {"3900", "2025-01-01",
         "Validation error: Opening Balance Equity is the other side of every opening balance; it isn't given one "
         "itself."},
    };
    // The insert is skipped if it conflicts with an account already there, so the test finds the
    // account by its role and not by number 1050.
    co.exec("INSERT INTO accounts (account_number, name, account_type_id, system_role) VALUES ('1050', 'Undeposited "
            "Funds', 1, 'undeposited_funds') ON CONFLICT DO NOTHING");
    for (const auto& c : cases) {
        auto r = ledger::set_account_opening_balance(co.db(), co.account(c.number), c.date, 10);
        ASSERT_FALSE(r) << c.number;
        EXPECT_EQ(format_app_error(r.error()), c.message);
    }
    auto undeposited = ledger::set_account_opening_balance(
        co.db(), co.scalar_int("SELECT id FROM accounts WHERE system_role = 'undeposited_funds'"), "2025-01-01", 10);
    ASSERT_FALSE(undeposited);
    // message() alone has no kind in front, unlike the texts in the table above.
    EXPECT_EQ(undeposited.error().message(),
              "Checks in hand on the start date are best entered as the deposit that took them to the bank.");
    auto unknown = ledger::set_account_opening_balance(co.db(), 424242, "2025-01-01", 10);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(format_app_error(unknown.error()), "Not found: Account 424242 not found");
    // After seven refusals, five from the table and two here, there is neither an entry nor an
    // audit row.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries"), 0);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM audit_log"), 0);
}

TEST_F(OpeningBalance, AClosedEarlierEntryStaysInPlace) {
    set(checking, "2024-12-31", 1500);
    co.close_through("2024-12-31");
    // The new date lies in the open period, but setting the balance again means removing the entry
    // of Dec 31, 2024, which is closed.
    auto r = ledger::set_account_opening_balance(co.db(), checking, "2025-01-01", 900);
    ASSERT_FALSE(r);
    // rfind with position 0 tests for a prefix, so whatever the message says after this sentence
    // isn't pinned.
    EXPECT_EQ(r.error().message().rfind("The books are closed through Dec 31, 2024, so removing an opening balance dated "
                                        "Dec 31, 2024 is not allowed.",
                                        0),
              0u)
        << r.error().message();
    // The refusal comes before any change: the old entry, its sides and the balance are all as
    // they were.
    EXPECT_EQ(opening_entries(), 1);
    EXPECT_EQ(sides(checking), "1500.00/0.00");
    EXPECT_DOUBLE_EQ(co.balance(checking), 1500);
}

TEST_F(OpeningBalance, OverviewOfANewCompanyAndItsDocuments) {
    auto empty = overview();
    EXPECT_FALSE(empty.as_of);
    EXPECT_TRUE(empty.accounts.empty() && empty.invoices.empty() && empty.bills.empty());
    EXPECT_DOUBLE_EQ(empty.equity_balance, 0);
    // The equity account's id is given even when there are no opening balances at all.
    EXPECT_EQ(empty.equity_account_id, equity);
    EXPECT_EQ(json::write(empty), R"({"as_of":null,"accounts":[],"invoices":[],"bills":[],"equity_balance":0.0,)"
                                  R"("equity_account_id":)" + std::to_string(equity) + "}");

    set(checking, "2024-12-15", 100);
    const auto eq = std::to_string(equity);
    // Documents are inserted directly to control status and dates. The invoices reach equity
    // through their service's income account, and the bill through the account_id of its line.
    co.exec("INSERT INTO customers (id, company_name) VALUES (1, ' Acme ');"
            "INSERT INTO services (id, code, name, income_account_id) VALUES (1, 'OPENING-BALANCE', 'Opening balance', " +
            eq + ");"
            "INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, total, balance_due) "
            "VALUES (1, 'OB-1', 1, '2024-12-31', '2025-01-30', 'paid', 250, 0), "
            "(2, 'OB-2', 1, '2025-03-01', '2025-03-31', 'void', 10, 10);"
            "INSERT INTO invoice_line_items (invoice_id, service_id, description, quantity, unit_price) VALUES "
            "(1, 1, 'Opening balance', 1, 250), (2, 1, 'Opening balance', 1, 10);"
            "INSERT INTO vendors (id, company_name) VALUES (1, 'Paper Co');"
            "INSERT INTO bills (id, bill_number, vendor_id, bill_date, due_date, status, total, balance_due) VALUES "
            "(1, 'B-1', 1, '2025-01-05', '2025-02-05', 'unpaid', 75, 75);"
            "INSERT INTO bill_line_items (bill_id, account_id, description, quantity, unit_price, line_total) VALUES "
            "(1, " + eq + ", 'Opening balance', 1, 75, 75);");
    auto o = overview();
    // The paid invoice is still listed, with nothing due, while the void one is left out.
    ASSERT_EQ(o.invoices.size(), 1u);
    // The name is stored with spaces around it and reported trimmed.
    EXPECT_EQ(o.invoices[0].party, "Acme");
    EXPECT_DOUBLE_EQ(o.invoices[0].balance_due, 0);
    ASSERT_EQ(o.bills.size(), 1u);
    EXPECT_EQ(o.bills[0].number, "B-1");
    // The latest of the account's 2024-12-15 and the listed invoice's 2024-12-31; the void
    // invoice's 2025-03-01 doesn't count either.
    EXPECT_EQ(o.as_of, "2024-12-31");  // the bill's later date does not count
    ASSERT_EQ(o.accounts.size(), 1u);
    EXPECT_EQ(json::write(o.accounts[0]),
              R"({"account_id":)" + std::to_string(checking) +
                  R"(,"account_number":"1010","name":"Checking Account","category":"asset","amount":100.0,)"
                  R"("date":"2024-12-15","journal_entry_id":)" +
                  co.scalar_text("SELECT id FROM journal_entries") + "}");
}

}  // namespace
