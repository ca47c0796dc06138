// Amounts summed in binary reach neither door with their representation
// error: three rents of 93.10 add up to 279.29999999999995 in the file's own
// sums and balances, and every reply below carries the 279.30 the books hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "lib/app_state.hpp"
#include "support/dispatch_call.hpp"
#include "support/remote_harness.hpp"

namespace qv {
namespace {

using test::RemoteHarness;

std::int64_t account_id(RemoteHarness& h, const char* number) {
    auto g = db::lock_connection(h.db());
    auto n = g->query_row(std::string("SELECT id FROM accounts WHERE account_number = '") + number + "'",
                          [](db::Stmt& st) { return st.get_int64(0); });
    return n ? *n : -1;
}

double sql_number(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto x = g->query_row(sql, [](db::Stmt& st) { return st.get_double(0); });
    return x ? *x : -1;
}

std::string shortest(double x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", x);
    return buf;
}

TEST(MoneyReplies, SummedAmountsAreRepliedInCentsOnBothDoors) {
    RemoteHarness h;
    const auto admin = RemoteHarness::admin();
    const std::string rent = std::to_string(account_id(h, "6200"));
    const std::string checking = std::to_string(account_id(h, "1010"));
    for (const char* date : {"2026-04-01", "2026-04-02", "2026-04-03"})
        h.ok(admin, "create_journal_entry",
             std::string(R"({"entry":{"entry_number":"RENT-)") + date + R"(","entry_date":")" + date +
                 R"(","description":"rent","is_posted":true,"lines":[{"account_id":)" + rent +
                 R"(,"debit_amount":93.1,"line_order":1},{"account_id":)" + checking +
                 R"(,"credit_amount":93.1,"line_order":2}]}})");
    // The fault the replies must not show: the books' own sums of the three.
    const double summed = sql_number(h, "SELECT SUM(debit_amount) FROM journal_entry_lines WHERE account_id = " + rent);
    ASSERT_EQ(shortest(summed), "279.29999999999995");

    lib::AppState state;
    state.database = h.shared();
    struct Case {
        std::string command, remote_args, local_args;
    };
    const Case cases[] = {
        {"get_trial_balance_report", R"({"as_of_date":"2026-04-30"})", R"({"asOfDate":"2026-04-30"})"},
        {"get_profit_loss", R"({"start_date":"2026-04-01","end_date":"2026-04-30"})",
         R"({"startDate":"2026-04-01","endDate":"2026-04-30"})"},
        {"get_balance_sheet", R"({"as_of_date":"2026-04-30"})", R"({"asOfDate":"2026-04-30"})"},
        {"get_general_ledger", R"({"start_date":"2026-04-01","end_date":"2026-04-30"})",
         R"({"startDate":"2026-04-01","endDate":"2026-04-30"})"},
        {"get_cash_flow", R"({"start_date":"2026-04-01","end_date":"2026-04-30"})",
         R"({"startDate":"2026-04-01","endDate":"2026-04-30"})"},
        {"get_comparative_profit_loss", R"({"start_date":"2026-04-01","end_date":"2026-04-30","mode":"months"})",
         R"({"startDate":"2026-04-01","endDate":"2026-04-30","mode":"months"})"},
        {"list_accounts", "null", "{}"},
    };
    for (const auto& c : cases) {
        const std::string local_name = c.command == "list_accounts" ? "get_accounts" : c.command;
        const std::string remote = json::write(h.ok(admin, c.command, c.remote_args));
        const auto local = test::dispatch_and_wait(state, local_name, c.local_args);
        ASSERT_TRUE(local.ok) << local_name << ": " << local.body;
        for (const std::string* body : {&remote, &local.body}) {
            EXPECT_NE(body->find("279.3"), std::string::npos) << c.command << ": " << *body;
            EXPECT_EQ(body->find("279.29999"), std::string::npos) << c.command << ": " << *body;
            EXPECT_EQ(body->find("279.30000"), std::string::npos) << c.command << ": " << *body;
        }
    }
}

}  // namespace
}  // namespace qv
