// The budget and alert commands through the dispatch: replies, refusals and
// the audit rows they leave.
#include <gtest/gtest.h>

#include "commands/ledger/ledger_commands_support.hpp"

namespace {

using qv::test::LedgerCommands;

// The zero totals are only what a form would send; the stored totals come from the budget's items.
// In a new ledger this budget gets id 1, which item_json and the other arguments rely on.
const char* kBudget2026 = R"({"budget":{"name":"HQ operations","fiscal_year":2026,"start_date":"2026-01-01",)"
                          R"("end_date":"2026-12-31","budget_type":"annual","status":"active",)"
                          R"("total_budgeted":0,"total_spent":0}})";

// Without an id the JSON suits a create; with one, an update. The variance of 999 is wrong on
// purpose, so a reply or audit row showing the right figure proves that it was worked out and not
// taken from the caller. std::to_string writes amounts with six decimals, which JSON accepts.
std::string item_json(std::int64_t account, double budgeted, double actual, const std::string& id = "") {
    return R"({"item":{)" + (id.empty() ? std::string() : R"("id":)" + id + ",") + R"("budget_id":1,"account_id":)" +
           std::to_string(account) + R"(,"period_start":"2026-01-01","period_end":"2026-12-31","budgeted_amount":)" +
           std::to_string(budgeted) + R"(,"actual_amount":)" + std::to_string(actual) + R"(,"variance":999}})";
}

// Puts the whole audit log on one line, rows parted by ' | '. Each value column needs its
// COALESCE: one NULL would make the joined row NULL, and group_concat silently skips those.
std::string audit_trail(LedgerCommands& co) {
    return co.scalar_text("SELECT group_concat(table_name || ' ' || record_id || ' ' || action || ' ' || "
                          "COALESCE(old_values, '-') || ' ' || COALESCE(new_values, '-'), ' | ') FROM audit_log");
}

TEST(BudgetCommands, BudgetsAndItemsWithTheirAuditRows) {
    LedgerCommands co;
    const auto rent = co.account("6200");
    // 1200 of rent in the books: an item's actual amount is the ledger's, whatever is sent.
    co.exec("INSERT INTO journal_entries (id, entry_number, entry_date, is_posted) VALUES (90, 'J90', '2026-02-01', 1);"
            "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) VALUES "
            "(90, " + std::to_string(rent) + ", 1200, 0), (90, " + std::to_string(co.account("1000")) + ", 0, 1200)");
    EXPECT_EQ(co.ok("create_budget", kBudget2026), "1");
    // The 7 sent as actual amount is dropped in favour of the 1200 in the books, so the item
    // starts with a variance of 1000 - 1200 = -200.
    EXPECT_EQ(co.ok("create_budget_item", item_json(rent, 1000, 7)), "1");
    EXPECT_EQ(co.ok("update_budget_item", item_json(rent, 900, 1200, "1")), "null");
    // The record, then the version of its edited fields that its form sends back.
    const std::string read = co.ok("get_budget", R"({"id":1})");
    // The row version's value isn't known in advance, so the reply is cut just before it and
    // closed with a brace, leaving a record that can be compared in full.
    const auto version_at = read.find(R"(,"row_version":)");
    ASSERT_NE(version_at, std::string::npos) << read;
    // Rent is spending, so the net figures are income less spending: 0 - 900 = -900 budgeted and 0
    // - 1200 = -1200 actual. The timestamps are read back from the table because they differ from
    // run to run.
    EXPECT_EQ(read.substr(0, version_at) + "}",
              R"({"id":1,"name":"HQ operations","fiscal_year":2026,"start_date":"2026-01-01","end_date":"2026-12-31",)"
              R"("budget_type":"annual","status":"active","total_budgeted":900.0,"total_spent":1200.0,)"
              R"("income_budgeted":0.0,"income_earned":0.0,"spending_budgeted":900.0,"spending_spent":1200.0,)"
              R"("net_budgeted":-900.0,"net_actual":-1200.0,"notes":null,)"
              R"("created_at":")" + co.scalar_text("SELECT created_at FROM budgets") + R"(","updated_at":")" +
              co.scalar_text("SELECT updated_at FROM budgets") + R"("})");
    // The key with its comma, quotes and colon is 15 characters long; the length drops one more
    // for the record's closing brace. This works only while row_version is the last field.
    const std::string version = read.substr(version_at + 15, read.size() - version_at - 16);
    EXPECT_FALSE(version.empty());
    // Only digits may remain, so the version is a bare number, and a further field after it would
    // be noticed here too.
    EXPECT_EQ(version.find_first_not_of("0123456789"), std::string::npos) << read;
    EXPECT_NE(co.ok("get_budget_items", R"({"budgetId":1})").find(R"("variance":-300.0)"), std::string::npos);
    // The search ignores case: "hq" finds "HQ operations".
    EXPECT_NE(co.ok("get_budgets", R"({"filter":{"search":"hq","status":"active"}})").find(R"("item_count":1)"),
              std::string::npos);
    EXPECT_EQ(co.ok("get_budget_fiscal_years"), "[2026]");
    EXPECT_EQ(co.ok("delete_budget_item", R"({"id":1})"), "null");
    EXPECT_EQ(co.ok("delete_budget", R"({"id":1})"), "null");
    // The item's update leaves two rows, one for the budgeted amount and one for the variance,
    // which went from -200 to 900 - 1200 = -300. Reading commands leave none, so the six rows all
    // come from creates, updates and deletes.
    EXPECT_EQ(audit_trail(co),
              R"(budgets 1 INSERT - {"fiscal_year":2026,"name":"HQ operations"} | )"
              R"(budget_items 1 INSERT - {"account_id":)" + std::to_string(rent) + R"(,"budget_id":1} | )"
              R"(budget_items 1 UPDATE  {"budget_id":1,"budgeted_amount":900.0} | )"
              R"(budget_items 1 UPDATE {"variance":-200.0} {"variance":-300.0} | budget_items 1 DELETE  - | )"
              R"(budgets 1 DELETE {"fiscal_year":2026,"name":"HQ operations"} -)");
}

TEST(BudgetCommands, RefusalsWriteNothing) {
    LedgerCommands co;
    const auto rent = co.account("6200");
    struct Case {
        const char* command;
        // Owned text, unlike the other two fields, because item_json builds some of these at run
        // time and a pointer into its result would dangle.
        std::string args;
        const char* text;
    } cases[] = {
        {"create_budget", R"({"budget":{"name":"  ","fiscal_year":2026,"start_date":"2026-01-01",)"
                          R"("end_date":"2026-12-31","budget_type":"annual","status":"draft","total_budgeted":0,)"
                          R"("total_spent":0}})",
         "Validation error: Budget name cannot be empty"},
        {"update_budget", R"({"budget":{"id":42,"name":"X","fiscal_year":2026,"start_date":"2026-01-01",)"
                          R"("end_date":"2026-12-31","budget_type":"annual","status":"draft","total_budgeted":0,)"
                          R"("total_spent":0}})",
         "Not found: Budget 42 not found"},
        {"delete_budget", R"({"id":42})", "Not found: Budget 42 not found"},
        {"get_budget_with_items", R"({"id":42})", "Not found: Budget 42 not found"},
        {"update_budget_item", item_json(rent, 1, 1, "42"), "Not found: Budget item 42 not found"},
        {"delete_budget_item", R"({"id":42})", "Not found: Budget item 42 not found"},
        {"create_budget_alert", R"({"alert":{"budget_id":1,"alert_type":"threshold","threshold_percent":100.5,)"
                                R"("is_enabled":true}})",
         "Validation error: Threshold percent must be between 0 and 100"},
        {"update_budget_alert", R"({"alert":{"id":42,"budget_id":1,"alert_type":"threshold","threshold_percent":80,)"
                                R"("is_enabled":true}})",
         "Not found: Budget alert 42 not found"},
        {"delete_budget_alert", R"({"id":42})", "Not found: Budget alert 42 not found"},
        {"get_budget_vs_actual", R"({"budgetId":42})", "Not found: Budget 42 not found"},
        {"create_budget_item", item_json(rent, 1, 1), "Not found: Budget 1 not found"},
        {"create_budget_alert", R"({"alert":{"budget_id":1,"alert_type":"threshold","threshold_percent":80,)"
                                R"("is_enabled":true}})",
         "Not found: Budget 1 not found"},
    };
    // No budget exists yet, so budget 1 is as unknown as 42. The alert with 100.5 percent is
    // nevertheless refused for its threshold, while the same budget with 80 is "not found": the
    // range is checked before the budget is looked up.
    for (const auto& c : cases) EXPECT_EQ(co.refused(c.command, c.args), c.text) << c.command;
    // Neither count can be negative, so a sum of 0 means that both tables are empty.
    EXPECT_EQ(co.scalar_int("SELECT (SELECT COUNT(*) FROM budgets) + (SELECT COUNT(*) FROM audit_log)"), 0);

    // A totals refresh that fails takes the item and its audit row with it.
    co.ok("create_budget", kBudget2026);
    // The totals are written after the item, so aborting that update leaves an item that must be
    // rolled back. A TEMP trigger belongs to the connection that created it and fires only for
    // statements run there, so this relies on the commands sharing co.exec's connection.
    co.exec("CREATE TEMP TRIGGER budget_command_totals_fail BEFORE UPDATE OF total_budgeted ON budgets "
            "BEGIN SELECT RAISE(ABORT, 'no totals'); END");
    co.refused("create_budget_item", item_json(rent, 10, 0));
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM budget_items"), 0);
    // The trigger is still in place, yet this call and the next are refused in their own words, so
    // both checks come before any totals are written. 9999 is an account's row id here, not its
    // number.
    EXPECT_EQ(co.refused("create_budget_item", item_json(9999, 10, 0)), "Validation error: Account 9999 does not exist");
    EXPECT_EQ(co.refused("create_budget_alert", R"({"alert":{"budget_id":1,"budget_item_id":5,)"
                                                R"("alert_type":"threshold","threshold_percent":80,"is_enabled":true}})"),
              "Validation error: Budget item 5 is not an item of budget 1");
    // Covers the rolled-back item as well: an audit row that outlived it would be counted here.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM audit_log WHERE table_name = 'budget_items'"), 0);
}

// The books hold 210.00 on the account: a second line on it and its period
// would make the budget's spent 420.00, so create_budget_item refuses it in
// words, stores no line and no audit row, and the budget keeps 210.00.
TEST(BudgetCommands, ASecondLineOnTheSameSpendingIsRefusedInWords) {
    LedgerCommands co;
    const auto rent = co.account("6200");
    co.exec("INSERT INTO journal_entries (id, entry_number, entry_date, is_posted) VALUES (90, 'J90', '2026-02-01', 1);"
            "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) VALUES "
            "(90, " + std::to_string(rent) + ", 210, 0), (90, " + std::to_string(co.account("1000")) + ", 0, 210)");
    co.ok("create_budget", kBudget2026);
    // The first line is accepted although the books already hold more spending than the 0 it
    // reports.
    co.ok("create_budget_item", item_json(rent, 300, 0));
    const std::string refused = co.refused("create_budget_item", item_json(rent, 100, 0));
    // The call sent the account's row id, but the text gives its number, 6200, which the user
    // knows. Matching at position 0 checks the opening words only, and the period is looked for
    // separately.
    EXPECT_EQ(refused.rfind("Validation error: This budget already has a line for account 6200 ", 0), 0u) << refused;
    EXPECT_NE(refused.find("from 2026-01-01 to 2026-12-31, which counts the same spending"), std::string::npos)
        << refused;
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM budget_items"), 1);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM audit_log WHERE table_name = 'budget_items'"), 1);
    // 210 is the ledger's amount counted once; both calls sent an actual amount of 0.
    EXPECT_NE(co.ok("get_budget", R"({"id":1})").find(R"("total_spent":210.0)"), std::string::npos);
}

TEST(BudgetCommands, AlertsActualsAndTheReport) {
    LedgerCommands co;
    const auto rent = co.account("6200");
    co.ok("create_budget", kBudget2026);
    // The item is created before the entry below is posted, so 650 can't have been picked up when
    // the item was stored. The entry goes in by SQL, past any command that might refresh the
    // budget.
    co.ok("create_budget_item", item_json(rent, 500, 0));
    co.exec("INSERT INTO journal_entries (id, entry_number, entry_date, is_posted) VALUES (90, 'J90', '2026-02-01', 1);"
            "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) VALUES "
            "(90, " + std::to_string(rent) + ", 650, 0), (90, " + std::to_string(co.account("1000")) + ", 0, 650)");
    // Despite its name the command answers with the account's ledger total for the dates, 650, and
    // not with a difference from the 500 budgeted.
    EXPECT_EQ(co.ok("calculate_budget_variance",
                    R"({"accountId":)" + std::to_string(rent) + R"(,"startDate":"2026-01-01","endDate":"2026-12-31"})"),
              "650.0");
    EXPECT_EQ(co.ok("create_budget_alert", R"({"alert":{"budget_id":1,"budget_item_id":1,"alert_type":"overspend",)"
                                           R"("threshold_percent":100,"is_enabled":true}})"),
              "1");
    // The entry posted after the item counts at once, with or without a refresh.
    const std::string reached = R"([{"alert_id":1,"budget_id":1,"budget_name":"HQ operations","budget_item_id":1,)"
                                R"("account_name":"Rent Expense","alert_type":"overspend","threshold_percent":100.0,)"
                                R"("budgeted_amount":500.0,"actual_amount":650.0,"current_percent":130.0}])";
    // 650 of 500 is 130 percent, above the alert's 100. The same text is expected before and after
    // the refresh, which shows that the alert reads current figures and doesn't wait for one.
    EXPECT_EQ(co.ok("get_triggered_alerts"), reached);
    EXPECT_EQ(co.ok("refresh_budget_actuals", R"({"budgetId":1})"), "null");
    EXPECT_EQ(co.ok("get_triggered_alerts"), reached);
    // A threshold of 0 is accepted, so the lower end of the 0 to 100 range is included.
    EXPECT_EQ(co.ok("update_budget_alert", R"({"alert":{"id":1,"budget_id":1,"budget_item_id":1,)"
                                           R"("alert_type":"threshold","threshold_percent":0,"is_enabled":false}})"),
              "null");
    // The alert is switched off by now but is still listed with its budget.
    EXPECT_NE(co.ok("get_budget_with_items", R"({"id":1})").find(R"("alerts":[{"id":1,)"), std::string::npos);
    const auto report = co.ok("get_budget_vs_actual", R"({"budgetId":1})");
    // The variance is budgeted less actual, 500 - 650 = -150, and its percentage is taken of the
    // budget: -150 / 500 = -30. For spending a negative variance means over budget.
    EXPECT_NE(report.find(R"("variance":-150.0,"variance_percent":-30.0,"is_over_budget":true,"is_income":false)"),
              std::string::npos)
        << report;
    EXPECT_EQ(co.ok("delete_budget_alert", R"({"id":1})"), "null");
    // Inserts and updates record a few chosen fields, but a delete keeps the whole row, since
    // nothing else remains of it. last_triggered_at is still null there, so listing the triggered
    // alerts twice did not stamp it.
    EXPECT_EQ(co.scalar_text("SELECT group_concat(action || ' ' || COALESCE(old_values, '-') || ' ' || "
                             "COALESCE(new_values, '-'), ' | ') FROM audit_log WHERE table_name = 'budget_alerts'"),
              R"(INSERT - {"alert_type":"overspend","budget_id":1} | )"
              R"(UPDATE  {"budget_id":1,"threshold_percent":0.0} | DELETE {"alert_type":"threshold","budget_id":1,)"
              R"("budget_item_id":1,"id":1,"is_enabled":0,"last_triggered_at":null,"threshold_percent":0.0} -)");
}

}  // namespace
