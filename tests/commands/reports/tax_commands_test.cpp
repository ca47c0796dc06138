// The tax and 1099 commands through the dispatch: the default return by
// entity type, the argument keys and their refusals, reply shapes and the
// 1099 report's default threshold.
#include <gtest/gtest.h>

#include <string>

#include "support/dispatch_call.hpp"

using namespace qv;

// Sends the tax and 1099 commands by name with JSON arguments and compares the reply text, often
// by its start or a fragment, so key order and number format are part of what is checked. Set-up
// goes straight into the company database with SQL, while the settings under test are saved
// through the commands themselves. Within a test the calls build on each other: accepted tax lines
// decide where the summary puts an amount, and saved 1099 settings decide which accounts are
// listed as selected. Steps can't be reordered freely.
class TaxReportCommands : public test::CompanyCommandsTest {
protected:
    // Looks up the row id by account number, so no test depends on the ids the chart of accounts
    // happened to get. The id comes back as text, ready to be joined into JSON or SQL; a number
    // with no account gives "0". The connection lock lasts until the return, so it is released
    // before the caller runs a command.
    std::string account_id(const std::string& number) {
        auto g = db::lock_connection(*state.database);
        auto r = g->query_row("SELECT id FROM accounts WHERE account_number = ?1",
                              [](db::Stmt& s) { return s.get_int64(0); }, number);
        return r ? std::to_string(*r) : "0";
    }
};

TEST_F(TaxReportCommands, DefaultReturnFollowsTheEntityType) {
    // Each case pairs an entity type with the start of the reply. The delimiter j is needed where
    // the text itself holds a parenthesis followed by a quote, as in "Schedule C (Form 1040)",
    // which would end a plain raw string too early.
    const std::pair<const char*, const char*> cases[] = {
        {"llc_s_corp", R"({"form":"1120s","name":"Form 1120-S","lines":[{"code":"1a","label":"Gross receipts or sales","kind":"income"})"},
        {"sole_proprietorship", R"j({"form":"schedule_c","name":"Schedule C (Form 1040)")j"},
        {"llc", R"({"form":"schedule_c",)"},
        {"llc_c_corp", R"({"form":"1120","name":"Form 1120")"},
        {"partnership", R"({"form":"1065",)"},
        {"nonprofit", R"({"form":"990",)"},
    };
    for (const auto& [entity, start] : cases) {
        // The setting changes under the same fixture between calls, so the command has to read it
        // anew on each call.
        company.exec(std::string("UPDATE company_settings SET entity_type = '") + entity + "'");
        auto r = call("get_tax_form");
        ASSERT_TRUE(r.ok) << r.body;
        // With position 0, rfind tries only the start of the body: 0 means the reply begins with
        // the text, npos that it doesn't.
        EXPECT_EQ(r.body.rfind(start, 0), 0u) << entity << ": " << r.body;
        // The Tax Summary screen asks with a null form: the company's own return, not Schedule C.
        auto asked = call("get_tax_form", R"({"form":null})");
        EXPECT_EQ(asked.body.rfind(start, 0), 0u) << entity << " (form null): " << asked.body;
    }
    // The closing brackets in the fragment require "none" to be the last choice in the list.
    auto given = call("get_tax_form", R"({"form":"990"})");
    EXPECT_NE(given.body.find(R"({"code":"none","label":"Not on the return","kind":"deduction"}]})"), std::string::npos)
        << given.body;
    // Form keys are matched by exact case, and the refusal repeats the text as it was sent. Only a
    // null or left-out form falls back to the company's own return.
    auto upper = call("get_tax_form", R"({"form":"SCHEDULE_C"})");
    EXPECT_FALSE(upper.ok);
    EXPECT_EQ(upper.body, "Validation error: Unknown tax form: SCHEDULE_C");
    auto empty = call("get_tax_form", R"({"form":""})");
    EXPECT_EQ(empty.body, "Validation error: Unknown tax form: ");
}

TEST_F(TaxReportCommands, MappingCommandsAndSummaryReply) {
    const std::string rent = account_id("6200");
    // The line is sent with blanks around it and is listed below as "20b".
    auto set = call("set_account_tax_line", R"({"accountId":)" + rent + R"(,"form":"schedule_c","line":" 20b "})");
    ASSERT_TRUE(set.ok) << set.body;
    EXPECT_EQ(set.body, "null");
    auto list = call("get_tax_line_mappings", R"({"form":"schedule_c"})");
    ASSERT_TRUE(list.ok) << list.body;
    // An account with a stored line shows no suggestion; one without shows line null and the
    // suggested line, here "1" for Sales Revenue.
    EXPECT_NE(list.body.find(R"("account_name":"Rent Expense","category":"expense","line":"20b","suggested":null})"),
              std::string::npos)
        << list.body;
    EXPECT_NE(list.body.find(R"("account_name":"Sales Revenue","category":"revenue","line":null,"suggested":"1"})"),
              std::string::npos);
    auto bad = call("set_account_tax_line", R"({"accountId":)" + rent + R"(,"form":"schedule_c","line":"16c"})");
    EXPECT_EQ(bad.body, "Validation error: 16c isn't a line of this return");
    // A null line removes the mapping. Rent is then open again, so its 20b in the summary further
    // down comes from the accepted suggestion, not from the line set above.
    auto cleared = call("set_account_tax_line", R"({"accountId":)" + rent + R"(,"form":"schedule_c","line":null})");
    EXPECT_TRUE(cleared.ok) << cleared.body;

    auto accepted = call("accept_tax_line_suggestions", R"({"form":"schedule_c"})");
    ASSERT_TRUE(accepted.ok) << accepted.body;
    // The reply is a bare number. The second call answers 0 because the first left no suggestion
    // to accept.
    EXPECT_NE(accepted.body, "0");
    EXPECT_EQ(call("accept_tax_line_suggestions", R"({"form":"schedule_c"})").body, "0");

    company.exec("INSERT INTO journal_entries (entry_number, entry_date, is_posted) VALUES ('T-1', '2025-05-01', 1)");
    // The first row can use last_insert_rowid() for the entry, but inserting that row changes its
    // value, so the second row finds the entry by MAX(id). The entry balances: 300 debit to rent,
    // 300 credit to account 1010.
    company.exec("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount, line_order) "
                 "VALUES (last_insert_rowid(), " + rent + ", 300, 0, 0), ((SELECT MAX(id) FROM journal_entries), " +
                 account_id("1010") + ", 0, 300, 1)");
    auto summary = call("get_tax_summary", R"({"form":"schedule_c","startDate":"2025-01-01","endDate":"2025-12-31"})");
    ASSERT_TRUE(summary.ok) << summary.body;
    EXPECT_EQ(summary.body,
              R"j({"form":"schedule_c","form_name":"Schedule C (Form 1040)","start_date":"2025-01-01",)j"
              R"("end_date":"2025-12-31","basis":"accrual","lines":[{"code":"20b","label":"Rent or lease: other )"
              R"(business property","kind":"deduction","amount":300.0,"accounts":[["6200 Rent Expense",300.0]]}],)"
              R"("total_income":0.0,"total_deductions":300.0,"unmapped":[],"suggested":[]})");

    // In turn: a date of the right shape that isn't in the calendar, a missing end date and a
    // missing form. Unlike get_tax_form, the summary has no default form.
    const char* refused[] = {
        R"({"form":"schedule_c","startDate":"2025-02-30","endDate":"2025-12-31"})",
        R"({"form":"schedule_c","startDate":"2025-01-01"})",
        R"({"startDate":"2025-01-01","endDate":"2025-12-31"})",
    };
    for (const char* args : refused) EXPECT_FALSE(call("get_tax_summary", args).ok) << args;
    EXPECT_EQ(call("get_tax_summary", refused[0]).body,
              "Validation error: Start date must be a valid date in YYYY-MM-DD format");
    EXPECT_FALSE(call("set_account_tax_line", R"({"form":"schedule_c","line":"1"})").ok);
    EXPECT_FALSE(call("get_tax_line_mappings", "{}").ok);
}

TEST_F(TaxReportCommands, Form1099CommandsAndTheDefaultThreshold) {
    // A left-out or null threshold takes the year's default, 600 for 2025 and 2000 for 2026. A
    // given 0 is a real threshold and must not be replaced by the default.
    const struct {
        const char* args;
        const char* threshold;
    } cases[] = {{R"({"taxYear":2025})", R"("threshold":600.0)"},
                 {R"({"taxYear":2026})", R"("threshold":2000.0)"},
                 {R"({"taxYear":2026,"threshold":null})", R"("threshold":2000.0)"},
                 {R"({"taxYear":2026,"threshold":0})", R"("threshold":0.0)"}};
    for (const auto& c : cases) {
        auto r = call("get_1099_report", c.args);
        ASSERT_TRUE(r.ok) << r.body;
        EXPECT_EQ(r.body.rfind(std::string(R"({"tax_year":)") + (std::string(c.args).find("2025") != std::string::npos ? "2025" : "2026") + "," + c.threshold, 0), 0u) << r.body;
    }
    EXPECT_FALSE(call("get_1099_report", "{}").ok);
    EXPECT_EQ(call("get_1099_eligible_vendors").body, "[]");

    const std::string supplies = account_id("6400");
    // The same account is sent twice and must come back once.
    auto saved = call("save_1099_settings",
                      R"({"settings":{"counts":"selected","account_ids":[)" + supplies + "," + supplies + "]}}");
    ASSERT_TRUE(saved.ok) << saved.body;
    EXPECT_EQ(saved.body, R"({"counts":"selected","account_ids":[)" + supplies + "]}");
    // None of the refused saves may touch the stored settings: the account list below still
    // answers "selected" with the supplies account.
    EXPECT_EQ(call("save_1099_settings", R"({"settings":{"counts":"selected","account_ids":[77]}})").body,
              "Not found: account 77 not found");
    EXPECT_EQ(call("save_1099_settings", R"({"settings":{"counts":"ALL"}})").body,
              "Validation error: Unknown 1099 setting 'ALL'.");
    EXPECT_FALSE(call("save_1099_settings", R"({"settings":{"account_ids":[]}})").ok);

    auto accounts = call("get_1099_accounts", R"({"taxYear":2025})");
    ASSERT_TRUE(accounts.ok) << accounts.body;
    EXPECT_EQ(accounts.body.rfind(R"({"tax_year":2025,"counts":"selected","accounts":[)", 0), 0u) << accounts.body;
    // An account with nothing paid in the year is still listed, with paid 0.0.
    EXPECT_NE(accounts.body.find(R"({"account_id":)" + supplies +
                                 R"(,"account_number":"6400","account_name":"Office Supplies","category":"expense",)"
                                 R"("paid":0.0,"selected":true})"),
              std::string::npos)
        << accounts.body;
    // The year must be a JSON number; the same digits as a string are refused.
    EXPECT_FALSE(call("get_1099_accounts", R"({"taxYear":"2025"})").ok);
}
