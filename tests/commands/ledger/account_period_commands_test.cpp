/*
 * Runs the account, closing-date and trial-balance commands against a ledger and checks replies,
 * exact refusal texts and the rows left behind. Each test builds its own LedgerCommands, whose ok
 * and refused return the body of a call expected to succeed or fail, while call leaves that
 * judgement to the test. Account numbers are turned into row ids with co.account, and scalar
 * queries look at the tables directly, past the commands. Steps within a test build on each other:
 * audit counts and ids hold only if the earlier calls ran in the order written.
 */
#include <gtest/gtest.h>

#include "commands/ledger/ledger_commands_support.hpp"

using qv::test::LedgerCommands;

TEST(AccountCommands, CreateUpdateDeleteWithAuditRows) {
    LedgerCommands co;
    // Only the type's id is sent; the reply adds the type's name and category, so the screen needs
    // no second lookup.
    const auto created = co.ok("create_account",
                               "{\"account\":{\"account_number\":\"6810\",\"name\":\"Postage\",\"account_type_id\":15}}");
    EXPECT_NE(created.find("\"account_type_name\":\"Operating Expenses\",\"category\":\"expense\""), std::string::npos);
    const auto id = std::to_string(co.account("6810"));
    // COALESCE is needed because joining NULL with || makes the whole result NULL in SQLite, and
    // an insert has no old values.
    EXPECT_EQ(co.scalar_text("SELECT action || ' ' || COALESCE(old_values, '-') || ' ' || new_values FROM audit_log"),
              "INSERT - {\"account_number\":\"6810\",\"name\":\"Postage\"}");

    EXPECT_EQ(co.refused("create_account",
                         "{\"account\":{\"account_number\":\"6810\",\"name\":\"Again\",\"account_type_id\":15}}"),
              "Validation error: Account number 6810 is already used by Postage. Account numbers must be unique.");
    // Number and name are both blank here, and only the number is reported: checks stop at the
    // first failure, and a single space counts as empty.
    EXPECT_EQ(co.refused("create_account", "{\"account\":{\"account_number\":\" \",\"name\":\" \",\"account_type_id\":15}}"),
              "Validation error: Account number cannot be empty");
    // Neither update carries an id, yet this one is refused for its name. The fields are checked
    // first and the missing id only afterwards, as the next case shows.
    EXPECT_EQ(co.refused("update_account", "{\"account\":{\"account_number\":\"1\",\"name\":\"\",\"account_type_id\":15}}"),
              "Validation error: Account name cannot be empty");
    EXPECT_EQ(co.refused("update_account", "{\"account\":{\"account_number\":\"1\",\"name\":\"x\",\"account_type_id\":15}}"),
              "Account ID required");
    // Still the one row from the first create: none of the refusals above left an audit row.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM audit_log"), 1);

    const auto updated = co.ok("update_account", "{\"account\":{\"id\":" + id +
                                                     ",\"account_number\":\"6811\",\"name\":\"Postage & Delivery\","
                                                     "\"account_type_id\":15}}");
    EXPECT_NE(updated.find("\"account_number\":\"6811\""), std::string::npos);
    EXPECT_EQ(co.scalar_text("SELECT old_values || ' ' || new_values FROM audit_log WHERE action = 'UPDATE'"),
              "{\"account_number\":\"6810\",\"name\":\"Postage\"} {\"account_number\":\"6811\",\"name\":\"Postage & Delivery\"}");

    // Account 1000 is protected by its built-in flag, which callers can't set themselves; the last
    // test in this file covers that.
    EXPECT_EQ(co.refused("delete_account", "{\"id\":" + std::to_string(co.account("1000")) + "}"),
              "Validation error: This is a built-in account that the software posts to automatically, so it can't be "
              "deleted.");
    EXPECT_EQ(co.ok("delete_account", "{\"id\":" + id + "}"), "null");
    EXPECT_EQ(co.scalar_text("SELECT old_values || ' ' || COALESCE(new_values, '-') FROM audit_log WHERE action = 'DELETE'"),
              "{\"account_number\":\"6811\",\"name\":\"Postage & Delivery\"} -");
    // Deleting removes the account altogether instead of retiring it, so even a lookup by id fails
    // afterwards.
    EXPECT_EQ(co.refused("get_account", "{\"id\":" + id + "}"), "Not found: Account " + id + " not found");
}

TEST(AccountCommands, ChangesStandWhenTheAuditLogCannotBeWritten) {
    LedgerCommands co;
    // With the table gone the audit insert must fail. The create has to succeed all the same: for
    // account changes the audit row is best effort and does not undo the work.
    co.exec("DROP TABLE audit_log");
    co.ok("create_account", "{\"account\":{\"account_number\":\"6820\",\"name\":\"Tolls\",\"account_type_id\":15}}");
    EXPECT_NE(co.account("6820"), 0);
}

TEST(AccountCommands, ListsAndTypes) {
    LedgerCommands co;
    // As text "10000" sorts before "2000" because '1' comes before '2'; sorted as numbers it would
    // come after, and the order check below would fail.
    co.ok("create_account", "{\"account\":{\"account_number\":\"10000\",\"name\":\"Ten thousand\",\"account_type_id\":5}}");
    co.exec("UPDATE accounts SET is_active = 0 WHERE account_number = '1020'");
    const auto active = co.ok("get_accounts");
    EXPECT_LT(active.find("\"10000\""), active.find("\"2000\""));  // text order
    EXPECT_EQ(active.find("\"1020\""), std::string::npos);
    EXPECT_NE(co.ok("get_accounts_including_inactive").find("\"1020\""), std::string::npos);
    const auto types = co.ok("get_account_types");
    // rfind with position 0 can match only at the very start, so this is a prefix test: type 1
    // must head the list.
    EXPECT_EQ(types.rfind("[{\"id\":1,\"name\":\"Cash and Bank\",\"category\":\"asset\",\"normal_balance\":\"debit\"}", 0), 0u);
}

// The close date moves forward with close_period_through and back only with reopen_period, where a
// null date opens the books entirely.
TEST(PeriodCommands, CloseAndReopen) {
    LedgerCommands co;
    EXPECT_EQ(co.ok("get_period_closed_through"), "null");
    EXPECT_EQ(co.ok("close_period_through", "{\"date\":\"2025-03-31\"}"), "null");
    EXPECT_EQ(co.ok("get_period_closed_through"), "\"2025-03-31\"");
    EXPECT_EQ(co.refused("close_period_through", "{\"date\":\"2025-02-28\"}"),
              "Validation error: The books are already closed through 2025-03-31. To move the close date back to "
              "2025-02-28, reopen the period instead — that is a deliberate, logged action.");
    EXPECT_EQ(co.ok("reopen_period", "{\"date\":\"2025-02-28\"}"), "null");
    EXPECT_EQ(co.ok("get_period_closed_through"), "\"2025-02-28\"");
    EXPECT_EQ(co.ok("reopen_period", "{\"date\":null}"), "null");
    EXPECT_EQ(co.ok("get_period_closed_through"), "null");
    // Three changes took effect, one close and two reopenings. The refused close to 2025-02-28 is
    // not among the rows.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM audit_log WHERE table_name = 'company_settings'"), 3);
    // A missing key is caught while the arguments are read, so the text names the command and the
    // key instead of a validation rule.
    EXPECT_EQ(co.refused("close_period_through", "{}"),
              "invalid args `date` for command `close_period_through`: command close_period_through missing required "
              "key date");
}

TEST(PeriodCommands, TrialBalanceSidesAndTotals) {
    LedgerCommands co;
    // The chart already has accounts, but those without postings are left out, and zero against
    // zero counts as balanced.
    EXPECT_EQ(co.ok("get_trial_balance", "{\"asOfDate\":\"2025-12-31\"}"),
              "{\"as_of_date\":\"2025-12-31\",\"entries\":[],\"total_debits\":0.0,\"total_credits\":0.0,"
              "\"is_balanced\":true}");
    const auto cash = co.account("1010"), sales = co.account("4000"), ap = co.account("2000");
    // Posts a two-line entry, debit account first. The amount is passed as text and goes unquoted
    // into the JSON, so it must be a valid number literal.
    auto post = [&](const char* number, const char* date, std::int64_t d, std::int64_t c, const char* amount) {
        co.ok("create_journal_entry",
              std::string("{\"entry\":{\"entry_number\":\"") + number + "\",\"entry_date\":\"" + date +
                  "\",\"is_posted\":true,\"lines\":[{\"account_id\":" + std::to_string(d) + ",\"debit_amount\":" + amount +
                  "},{\"account_id\":" + std::to_string(c) + ",\"credit_amount\":" + amount + "}]}}");
    };
    // Up to the end of 2025 cash comes to 500 - 700 - 50 + 30 = -220, shown as a credit of 220.
    // Sales have 700 debit against 500 credit, so 200 debit, and payables 50 against 30, so 20
    // debit. Both columns total 220.
    post("T-1", "2025-01-01", cash, sales, "500.0");
    post("T-2", "2025-01-02", sales, cash, "700.0");  // cash (debit-normal) ends on the credit side
    post("T-3", "2025-01-03", ap, cash, "50.0");
    post("T-4", "2025-01-04", cash, ap, "30.0");       // payables (credit-normal) end 20 on the debit side
    post("T-5", "2026-01-01", cash, sales, "999.0");   // after the date: left out
    co.exec("UPDATE accounts SET is_active = 0 WHERE id = " + std::to_string(ap));  // retired accounts still count
    EXPECT_EQ(co.ok("get_trial_balance", "{\"asOfDate\":\"2025-12-31\"}"),
              "{\"as_of_date\":\"2025-12-31\",\"entries\":["
              "{\"account_number\":\"1010\",\"account_name\":\"Checking Account\",\"debit_balance\":0.0,\"credit_balance\":220.0},"
              "{\"account_number\":\"2000\",\"account_name\":\"Accounts Payable\",\"debit_balance\":20.0,\"credit_balance\":0.0},"
              "{\"account_number\":\"4000\",\"account_name\":\"Sales Revenue\",\"debit_balance\":200.0,\"credit_balance\":0.0}],"
              "\"total_debits\":220.0,\"total_credits\":220.0,\"is_balanced\":true}");
}

TEST(AccountCommands, CallersCannotMakeBuiltInAccountsOrParentCycles) {
    LedgerCommands co;
    // The extra text is pasted in before the closing braces, so it must be empty or begin with a
    // comma.
    auto create = [&](const std::string& number, const std::string& extra) {
        return co.call("create_account", "{\"account\":{\"account_number\":\"" + number +
                                             "\",\"name\":\"A " + number + "\",\"account_type_id\":15" + extra + "}}");
    };
    // The caller's is_system_account is ignored rather than refused: the account is created, the
    // flag is stored as 0, and so the delete below goes through.
    ASSERT_TRUE(create("6901", ",\"is_system_account\":true").ok);
    const auto top = co.account("6901");
    EXPECT_EQ(co.scalar_int("SELECT is_system_account FROM accounts WHERE id = " + std::to_string(top)), 0);
    EXPECT_EQ(co.ok("delete_account", "{\"id\":" + std::to_string(top) + "}"), "null");

    EXPECT_EQ(create("6902", ",\"parent_account_id\":88888").body, "Not found: Account 88888 not found");
    EXPECT_EQ(co.call("create_account", "{\"account\":{\"account_number\":\"6903\",\"name\":\"T\",\"account_type_id\":999}}").body,
              "Not found: Account type 999 not found");
    // Builds a chain of three, 6910 over 6911 over 6912, for the moves below.
    ASSERT_TRUE(create("6910", "").ok);
    const auto parent = co.account("6910");
    ASSERT_TRUE(create("6911", ",\"parent_account_id\":" + std::to_string(parent)).ok);
    const auto child = co.account("6911");
    ASSERT_TRUE(create("6912", ",\"parent_account_id\":" + std::to_string(child)).ok);
    const auto grandchild = co.account("6912");
    auto reparent = [&](std::int64_t id, const std::string& number, std::int64_t new_parent) {
        return co.call("update_account", "{\"account\":{\"id\":" + std::to_string(id) + ",\"account_number\":\"" +
                                             number + "\",\"name\":\"A " + number +
                                             "\",\"account_type_id\":15,\"parent_account_id\":" +
                                             std::to_string(new_parent) + "}}");
    };
    const std::string refusal =
        "Validation error: An account can't be placed under itself or one of its own sub-accounts.";
    // The refusals cover the account itself, its child and its grandchild. The last matters most:
    // looking only at direct children would let 6910 go under 6912 and close a loop.
    EXPECT_EQ(reparent(parent, "6910", parent).body, refusal);
    EXPECT_EQ(reparent(parent, "6910", child).body, refusal);
    EXPECT_EQ(reparent(parent, "6910", grandchild).body, refusal);
    // Moving 6912 directly under 6910 only shortens the chain, so it is allowed; the rule forbids
    // descendants as parents, not moves within a family.
    EXPECT_TRUE(reparent(grandchild, "6912", parent).ok);
    // The top account still has no parent, so the refused moves stored nothing.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM accounts WHERE parent_account_id IS NOT NULL AND id IN (" +
                            std::to_string(parent) + ")"),
              0);
}
