// The host's budget commands through the remote frame: bookkeeping of real
// handlers, field checks, grants and concurrent refreshes of actuals.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "boundary/news_log.hpp"
#include "boundary/notices.hpp"
#include "db/connection.hpp"
#include "json/value.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

// Runs the budget commands as named users and then reads the database itself, so a reply is
// checked against the rows, audit entries and notices behind it. Each test builds its own harness,
// seeds it through commands or raw SQL, and relies on the rows its earlier steps left. This helper
// holds the connection lock while it reads and lets go on return. A failed query is recorded
// without stopping the test and comes back as an empty string, while a NULL column comes back as
// the word NULL.
std::string budget_text(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto v = g->query_row(sql, [](const db::Stmt& st) -> DbResult<std::string> {
        // In SQLite a || with a NULL on either side is NULL, so a missing stamp in created_by ||
        // '/' || updated_by shows up as "NULL" and not as a half-filled pair.
        return st.is_null(0) ? std::string("NULL") : st.get_text(0);
    });
    EXPECT_TRUE(v) << sql;
    return v ? *v : std::string();
}

// Reads the log from its start, so comparing the whole list also catches an extra notice.
std::vector<std::string> budget_notices(RemoteHarness& h) {
    std::vector<std::string> out;
    for (const auto& n : news_log(h.db()).since(0).after) out.push_back(json::write(notice_json(n)));
    return out;
}

// An empty id leaves the key out, as a create needs; an update passes the id's digits, which are
// pasted in unquoted. The name and start date go in without escaping, so a quote or backslash in
// them would break the JSON.
std::string budget_json(const std::string& name, const std::string& start = "2026-01-01", const std::string& id = "") {
    return R"({"budget":{)" + (id.empty() ? std::string() : "\"id\":" + id + ",") + R"("name":")" + name +
           R"(","fiscal_year":2026,"start_date":")" + start +
           R"(","end_date":"2026-12-31","budget_type":"annual","status":"active","total_budgeted":0,"total_spent":0}})";
}

// Two users are needed to tell the stamps apart: after Bob's update created_by must still say Ann
// while updated_by says Bob. The tests compare the names, not the numbers 5 and 6.
const SessionActor kBudgetAnn = RemoteHarness::user(kAllAreas, kAllAreas, false, "Ann", 5);
const SessionActor kBudgetBob = RemoteHarness::user(kAllAreas, kAllAreas, false, "Bob", 6);

// Follows one budget from creation to deletion, so the order of the steps matters: the counts of 1
// below hold because the harness is fresh and one row of each kind has been added.
TEST(BudgetHandlers, CreateAndUpdateAreStampedAuditedAndAnnounced) {
    RemoteHarness h;
    const auto id = h.ok(kBudgetAnn, "create_budget", budget_json("Food drive"));
    // Has to stop the test on failure, because the next line dereferences the pointer that
    // unsigned_if() returns.
    ASSERT_TRUE(id.unsigned_if()) << json::write(id);
    const std::string bid = std::to_string(*id.unsigned_if());
    EXPECT_EQ(budget_text(h, "SELECT created_by || '/' || updated_by FROM budgets WHERE id = " + bid), "Ann/Ann");
    // The count and the user travel in one string: "1:Ann" proves a single INSERT entry, and with
    // one row MAX(user_id) is simply that row's user.
    EXPECT_EQ(budget_text(h, "SELECT COUNT(*) || ':' || MAX(user_id) FROM audit_log WHERE table_name = 'budgets' "
                             "AND action = 'INSERT' AND record_id = " + bid),
              "1:Ann");
    EXPECT_EQ(budget_notices(h),
              (std::vector<std::string>{R"({"by":"Ann","id":)" + bid + R"(,"kind":"row_changed","seq":1,"table":"budgets"})"}));

    EXPECT_TRUE(h.ok(kBudgetBob, "update_budget", budget_json("Food drive 2", "2026-01-01", bid)).is_null());
    EXPECT_EQ(budget_text(h, "SELECT created_by || '/' || updated_by || '/' || name FROM budgets WHERE id = " + bid),
              "Ann/Bob/Food drive 2");
    // Names no record id, so it depends on this test having updated a budget just once.
    EXPECT_EQ(budget_text(h, "SELECT user_id FROM audit_log WHERE table_name = 'budgets' AND action = 'UPDATE'"), "Bob");

    // Items and alerts: an item is stamped; an alert (no author columns) is audited and announced.
    const std::string account = budget_text(h, "SELECT id FROM accounts WHERE account_number = '6200'");
    const auto item = h.ok(kBudgetAnn, "create_budget_item",
                           R"({"item":{"budget_id":)" + bid + R"(,"account_id":)" + account +
                               R"(,"period_start":"2026-01-01","period_end":"2026-12-31","budgeted_amount":1200,"actual_amount":0,"variance":0}})");
    ASSERT_TRUE(item.unsigned_if());
    EXPECT_EQ(budget_text(h, "SELECT created_by FROM budget_items WHERE id = " + std::to_string(*item.unsigned_if())),
              "Ann");
    const auto alert = h.ok(kBudgetAnn, "create_budget_alert",
                            R"({"alert":{"budget_id":)" + bid + R"(,"alert_type":"threshold","threshold_percent":80,"is_enabled":true}})");
    ASSERT_TRUE(alert.unsigned_if());
    EXPECT_EQ(budget_text(h, "SELECT user_id FROM audit_log WHERE table_name = 'budget_alerts'"), "Ann");
    EXPECT_EQ(h.ok(kBudgetAnn, "get_budget_alerts", R"({"budget_id":)" + bid + "}").size(), 1u);
    EXPECT_EQ(h.ok(kBudgetAnn, "get_budget_with_items", R"({"id":)" + bid + "}").find("items")->size(), 1u);
    EXPECT_EQ(h.ok(kBudgetAnn, "get_budgets").size(), 1u);
    // The budget was saved as active, so a draft filter that works must leave nothing; an ignored
    // filter would return 1.
    EXPECT_EQ(h.ok(kBudgetAnn, "get_budgets", R"({"filter":{"status":"draft"}})").size(), 0u);
    // A filter of the wrong JSON type is refused as a bad argument instead of being treated as no
    // filter.
    EXPECT_EQ(h.err(kBudgetAnn, "get_budgets", R"({"filter":5})").code, "invalid_args");
    EXPECT_TRUE(h.ok(kBudgetAnn, "delete_budget", R"({"id":)" + bid + "}").is_null());
    // The item counted through get_budget_with_items above must go together with its budget.
    EXPECT_EQ(budget_text(h, "SELECT COUNT(*) FROM budget_items"), "0");
}

TEST(BudgetHandlers, FieldChecksAndGrants) {
    RemoteHarness h;
    struct Case {
        std::string args;
        std::string message;
    };
    // Has the right shape but names a day that doesn't exist. The last case, 2026-2-5, is the
    // reverse: a real day in the wrong shape, which gets a different message.
    const std::string bad_start = budget_json("B", "2026-02-30");
    // The second case breaks two rules at once, a blank name and an impossible date, and expects
    // the name's message. That pins the order of the checks: name first, then start date.
    const std::vector<Case> cases = {
        {budget_json(" "), "Budget name cannot be empty"},
        {budget_json(" ", "2026-02-30"), "Budget name cannot be empty"},
        {bad_start, "Start date must be a valid date in YYYY-MM-DD format"},
        {budget_json("B", "2026-2-5"), "Start date must be in YYYY-MM-DD format"},
    };
    for (const auto& c : cases) {
        const auto e = h.err(kBudgetAnn, "create_budget", c.args);
        EXPECT_EQ(e.code, "validation") << c.args;
        EXPECT_EQ(e.message, c.message) << c.args;
    }
    // Leaving out the whole budget object is an argument error, kept apart from the validation
    // code that a readable but unacceptable budget gets.
    EXPECT_EQ(h.err(kBudgetAnn, "create_budget", "{}").code, "invalid_args");
    // A real budget is needed here so that the alerts below can be refused for their threshold and
    // not for an unknown budget.
    const auto id = h.ok(kBudgetAnn, "create_budget", budget_json("B"));
    const std::string bid = std::to_string(*id.unsigned_if());
    // One value beyond each end of the range 0 to 100. They are pasted into the JSON without
    // quotes, so they arrive as numbers.
    for (const char* threshold : {"100.5", "-1"}) {
        const auto e = h.err(kBudgetAnn, "create_budget_alert",
                             R"({"alert":{"budget_id":)" + bid + R"(,"alert_type":"threshold","threshold_percent":)" +
                                 threshold + R"(,"is_enabled":true}})");
        EXPECT_EQ(e.message, "Threshold percent must be between 0 and 100") << threshold;
    }
    EXPECT_EQ(budget_text(h, "SELECT COUNT(*) FROM budget_alerts"), "0");

    // May read books but change nothing.
    const auto reader = RemoteHarness::user(area_bit(Area::Books), kNoAreas);
    EXPECT_EQ(h.err(reader, "create_budget", budget_json("C")).message, "You can look at books, but not change it.");
    // Refreshing is open to a reader, although it rewrites the stored actuals, as the next test
    // shows.
    EXPECT_TRUE(h.ok(reader, "refresh_budget_actuals", R"({"budget_id":)" + bid + "}").is_null());
    EXPECT_EQ(h.ok(reader, "get_budget_fiscal_years").size(), 1u);
    EXPECT_EQ(h.err(kBudgetAnn, "delete_budget_item", R"({"id":999})").message, "Budget item 999 not found");
}

// Two threads refresh the same budget five times each. The figures must come out as after one
// refresh: adding instead of replacing would turn 250 into as much as 2500.
TEST(BudgetHandlers, ConcurrentRefreshesLeaveOneConsistentSet) {
    RemoteHarness h;
    const std::string rent = budget_text(h, "SELECT id FROM accounts WHERE account_number = '6200'");
    const std::string cash = budget_text(h, "SELECT id FROM accounts WHERE account_number = '1010'");
    // Both items are on the same account and their periods overlap. The 250 spent on 2026-03-02
    // falls inside the full year and inside March, so it could be counted twice.
    h.exec("INSERT INTO budgets (id, name, fiscal_year, start_date, end_date) VALUES (1, 'Ops', 2026, '2026-01-01', "
           "'2026-12-31');"
           "INSERT INTO budget_items (budget_id, account_id, period_start, period_end, budgeted_amount) VALUES "
           "(1, " + rent + ", '2026-01-01', '2026-12-31', 1000), (1, " + rent + ", '2026-03-01', '2026-03-31', 100);"
           "INSERT INTO journal_entries (id, entry_number, entry_date, is_posted) VALUES (1, 'T1', '2026-03-02', 1);"
           "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) VALUES "
           "(1, " + rent + ", 250, 0), (1, " + cash + ", 0, 250)");
    std::vector<std::thread> refreshers;
    for (int i = 0; i < 2; ++i)
        refreshers.emplace_back([&] {
            for (int k = 0; k < 5; ++k) h.ok(kBudgetAnn, "refresh_budget_actuals", R"({"budget_id":1})");
        });
    // Both threads must be finished before the figures are read, and before the harness they
    // capture by reference goes away.
    for (auto& t : refreshers) t.join();
    // The inner query fixes the order that group_concat sees. The year's item gives 1000 - 250 =
    // 750; March gets no spending of its own, so 100 - 0 = 100.
    EXPECT_EQ(budget_text(h, "SELECT group_concat(actual_amount || '/' || variance, ' ') FROM "
                             "(SELECT actual_amount, variance FROM budget_items ORDER BY id)"),
              "250.0/750.0 0.0/100.0");  // March's line lies inside the year's, which counts its spending
    // Budgeted amounts add up across both items, 1000 + 100 = 1100, while the spending is counted
    // once.
    EXPECT_EQ(budget_text(h, "SELECT total_budgeted || '/' || total_spent FROM budgets WHERE id = 1"), "1100.0/250.0");
    const auto report = h.ok(kBudgetAnn, "get_budget_vs_actual", R"({"budget_id":1})");
    EXPECT_EQ(report.find("items")->size(), 2u);
}

TEST(BudgetHandlers, ListAndBudgetGiveOneFigureUnderEachName) {
    // Income 9,000 and spending 1,200 budgeted; 1,500 earned and 300 spent.
    RemoteHarness h;
    const std::string sales = budget_text(h, "SELECT id FROM accounts WHERE account_number = '4000'");
    const std::string rent = budget_text(h, "SELECT id FROM accounts WHERE account_number = '6200'");
    const std::string cash = budget_text(h, "SELECT id FROM accounts WHERE account_number = '1010'");
    h.exec("INSERT INTO budgets (id, name, fiscal_year, start_date, end_date) VALUES (1, 'Service', 2026, "
           "'2026-01-01', '2026-12-31');"
           "INSERT INTO budget_items (budget_id, account_id, period_start, period_end, budgeted_amount) VALUES "
           "(1, " + sales + ", '2026-01-01', '2026-12-31', 9000), (1, " + rent + ", '2026-01-01', '2026-12-31', 1200);"
           "INSERT INTO journal_entries (id, entry_number, entry_date, is_posted) VALUES (1, 'T1', '2026-03-02', 1), "
           "(2, 'T2', '2026-04-02', 1);"
           "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) VALUES "
           "(1, " + cash + ", 1500, 0), (1, " + sales + ", 0, 1500), (2, " + rent + ", 300, 0), (2, " + cash +
           ", 0, 300)");
    const auto list = h.ok(kBudgetAnn, "get_budgets");
    ASSERT_EQ(list.size(), 1u) << json::write(list);
    // Points into list, so list must outlive it; the size check above is what makes element 0
    // valid.
    const json::Value& row = (*list.array_if())[0];
    const auto with = h.ok(kBudgetAnn, "get_budget_with_items", R"({"id":1})");
    const json::Value* budget = with.find("budget");
    ASSERT_TRUE(budget) << json::write(with);
    // The nets are income less spending: 9000 - 1200 = 7800 budgeted and 1500 - 300 = 1200 actual.
    // The two total_ figures cover spending alone.
    const std::vector<std::pair<std::string, double>> figures = {
        {"total_budgeted", 1200},  {"total_spent", 300},    // the spending lines, as stored
        {"income_budgeted", 9000}, {"income_earned", 1500}, {"spending_budgeted", 1200},
        {"spending_spent", 300},   {"net_budgeted", 7800},  {"net_actual", 1200},
    };
    for (const auto& [key, expected] : figures) {
        const json::Value* on_row = row.find(key);
        const json::Value* on_budget = budget->find(key);
        ASSERT_TRUE(on_row && on_budget) << key;
        // Compares the written JSON, so the form of the amount has to match as well as its value.
        EXPECT_EQ(json::write(*on_row), json::write(json::money_value(expected))) << "get_budgets " << key;
        EXPECT_EQ(json::write(*on_budget), json::write(json::money_value(expected))) << "get_budget_with_items " << key;
    }
    // The net variance: income 7,500 short, spending 900 under.
    EXPECT_EQ(json::write(*row.find("variance")), json::write(json::money_value(-6600)));
    // A budget sent back with the written figures changed keeps the books' figures.
    json::Value sent = *budget;
    *sent.find("net_actual") = json::money_value(1);
    // The altered net_actual of 1 doesn't get the update refused; it is accepted and the figure
    // has no effect, as the next read shows with 1200.
    EXPECT_TRUE(h.ok(kBudgetAnn, "update_budget", R"({"budget":)" + json::write(sent) + "}").is_null());
    const auto again = h.ok(kBudgetAnn, "get_budget_with_items", R"({"id":1})");
    EXPECT_EQ(json::write(*again.find("budget")->find("net_actual")), json::write(json::money_value(1200)));
}

}  // namespace
}  // namespace qv::boundary
