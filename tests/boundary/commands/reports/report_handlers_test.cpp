// The report handlers through the remote frame: grants, argument reading,
// the saved reports' author stamps, and the figures beside the local
// commands' answers on the same company.
#include <gtest/gtest.h>

#include <string>

#include "lib/app_state.hpp"
#include "support/dispatch_call.hpp"
#include "support/remote_harness.hpp"

namespace qv {
namespace {

using boundary::Area;
using boundary::area_bit;
using boundary::kAllAreas;
using boundary::kNoAreas;
using test::RemoteHarness;

// Posts a few journal entries through the host and checks what the report commands make of them,
// by comparison with the local commands and by known figures. Local dispatch here runs on the
// harness's own database through a shared handle, so both doors read the same books. Other tests
// cover default arguments, refusals and the stamps on saved reports. The helper here reads one
// integer under the connection lock and returns -1 when the query gives nothing.
std::int64_t report_count(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto n = g->query_row(sql, [](db::Stmt& st) { return st.get_int64(0); });
    return n ? *n : -1;
}

// A null and a failed query come back as different texts, so a failed assertion shows which of the
// two happened.
std::string report_text(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto t = g->query_row(sql, [](db::Stmt& st) { return st.get_optional_text(0).value_or("(null)"); });
    return t ? *t : "(failed)";
}

// Two posted entries: a sale of 250 in February, rent of 80 in March.
void post_report_entries(RemoteHarness& h) {
    const auto admin = RemoteHarness::admin();
    // Finds the row id behind an account number, as the journal lines take ids.
    const auto acct = [&](const char* n) {
        return std::to_string(report_count(h, std::string("SELECT id FROM accounts WHERE account_number = '") + n + "'"));
    };
    // Posts one debit and one credit line of the same amount, so the entry balances. The entry
    // number is made from the date, so two calls with the same date would share a number.
    const auto entry = [&](const std::string& date, const std::string& debit, const std::string& credit, double amount) {
        const auto a = std::to_string(amount);
        h.ok(admin, "create_journal_entry",
             R"({"entry":{"entry_number":"RP-)" + date + R"(","entry_date":")" + date + R"(","description":"r","is_posted":true,"lines":[{"account_id":)" +
                 debit + R"(,"debit_amount":)" + a + R"(,"line_order":1},{"account_id":)" + credit +
                 R"(,"credit_amount":)" + a + R"(,"line_order":2}]}})");
    };
    // The sale debits 1010 and credits 4000; the rent debits 6200 and credits 1010.
    entry("2026-02-10", acct("1010"), acct("4000"), 250);
    entry("2026-03-05", acct("6200"), acct("1010"), 80);
}

// Compares the two doors as text on the same entries, then checks one figure against its worked
// value, since two equal answers could both be wrong.
TEST(ReportHandlers, RemoteFiguresEqualTheLocalCommands) {
    RemoteHarness h;
    post_report_entries(h);
    const auto reader = RemoteHarness::user(kAllAreas, kNoAreas, false, "Rea Der", 7);
    lib::AppState state;
    // Sharing one database is enough here because the compared commands only report.
    state.database = h.shared();
    // The same call has two spellings: the host takes snake_case names or a plain list, and local
    // dispatch takes camelCase names.
    struct Case {
        std::string command, remote_args, local_args;
    };
    // The second case sends its arguments by position, the third being the basis, and must match
    // the local call that names them.
    const Case cases[] = {
        {"get_profit_loss", R"({"start_date":"2026-01-01","end_date":"2026-12-31"})",
         R"({"startDate":"2026-01-01","endDate":"2026-12-31"})"},
        {"get_profit_loss", R"(["2026-01-01","2026-12-31","cash"])",
         R"({"startDate":"2026-01-01","endDate":"2026-12-31","basis":"cash"})"},
        {"get_balance_sheet", R"({"as_of_date":"2026-03-31"})", R"({"asOfDate":"2026-03-31"})"},
        {"get_trial_balance_report", R"({"as_of_date":"2026-03-31"})", R"({"asOfDate":"2026-03-31"})"},
        {"get_cash_flow", R"({"start_date":"2026-01-01","end_date":"2026-12-31"})",
         R"({"startDate":"2026-01-01","endDate":"2026-12-31"})"},
        {"get_general_ledger", R"({"start_date":"2026-01-01","end_date":"2026-12-31"})",
         R"({"startDate":"2026-01-01","endDate":"2026-12-31"})"},
        {"get_accounts_receivable_aging", R"({"as_of_date":"2026-03-31"})", R"({"asOfDate":"2026-03-31"})"},
        {"get_expense_by_vendor", R"({"start_date":"2026-01-01","end_date":"2026-12-31"})",
         R"({"startDate":"2026-01-01","endDate":"2026-12-31"})"},
        {"get_comparative_profit_loss", R"({"start_date":"2026-01-01","end_date":"2026-03-31","mode":"months"})",
         R"({"startDate":"2026-01-01","endDate":"2026-03-31","mode":"months"})"},
        {"get_comparative_balance_sheet", R"({"as_of_date":"2026-03-31"})", R"({"asOfDate":"2026-03-31"})"},
    };
    for (const auto& c : cases) {
        const auto admin = RemoteHarness::admin();
        const auto remote = h.ok(admin, c.command, c.remote_args);
        const auto local = test::dispatch_and_wait(state, c.command, c.local_args);
        // Stops here on a failed local call, because the next line reads its body as a report.
        ASSERT_TRUE(local.ok) << c.command << ": " << local.body;
        // The local body is parsed and written again, so that both sides come from the same writer
        // and spacing cannot make them differ.
        EXPECT_EQ(json::write(remote), json::write(*json::parse(local.body))) << c.command << " " << c.remote_args;
    }
    // The loop ran as administrator; this call shows that a user who may view but not change still
    // gets the figures.
    const auto pl = h.ok(reader, "get_profit_loss", R"({"start_date":"2026-01-01","end_date":"2026-12-31"})");
    EXPECT_NE(json::write(pl).find("170"), std::string::npos) << json::write(pl);  // 250 income less 80 rent
}

// Three rents of 93.10 add up in binary to 279.29999999999995; the reply of
// either door carries the 279.30 the books hold.
TEST(ReportHandlers, SummedFiguresAreRepliedInCents) {
    RemoteHarness h;
    const auto admin = RemoteHarness::admin();
    const auto acct = [&](const char* n) {
        return std::to_string(report_count(h, std::string("SELECT id FROM accounts WHERE account_number = '") + n + "'"));
    };
    // Three separate entries are needed, as the binary error appears only in the sum and not in a
    // single 93.1. The date is part of the entry number and keeps the three apart.
    for (const char* date : {"2026-04-01", "2026-04-02", "2026-04-03"})
        h.ok(admin, "create_journal_entry",
             std::string(R"({"entry":{"entry_number":"RENT-)") + date + R"(","entry_date":")" + date +
                 R"(","description":"rent","is_posted":true,"lines":[{"account_id":)" + acct("6200") +
                 R"(,"debit_amount":93.1,"line_order":1},{"account_id":)" + acct("1010") +
                 R"(,"credit_amount":93.1,"line_order":2}]}})");
    // Filtering on the rent account leaves only the debit side of the entries, so the total is
    // three times 93.1.
    const auto remote = h.ok(admin, "get_custom_transaction_report",
                             R"({"start_date":"2026-04-01","end_date":"2026-04-30","account_id":)" + acct("6200") + "}");
    ASSERT_NE(remote.find("total_debit"), nullptr);
    // The writer drops the trailing zero, so 279.30 reads as 279.3.
    EXPECT_EQ(json::write(*remote.find("total_debit")), "279.3");
    lib::AppState state;
    state.database = h.shared();
    const auto local = test::dispatch_and_wait(
        state, "get_custom_transaction_report",
        R"({"startDate":"2026-04-01","endDate":"2026-04-30","accountId":)" + acct("6200") + "}");
    ASSERT_TRUE(local.ok) << local.body;
    // Searches the raw local reply, without parsing it. An unrounded 279.29999999999995 would not
    // contain 279.3, so the match fails if the rounding is lost.
    EXPECT_NE(local.body.find("\"total_debit\":279.3"), std::string::npos) << local.body;
}

TEST(ReportHandlers, ComparativeDefaultsAndRefusals) {
    RemoteHarness h;
    post_report_entries(h);
    const auto reader = RemoteHarness::user(area_bit(Area::Books), kNoAreas, false, "Rea Der", 7);
    // Neither a basis nor a class is given, so the reply must show the defaults: accrual and a
    // null class. The two columns are the period asked for and the one a year before.
    const auto pl = h.ok(reader, "get_comparative_profit_loss",
                         R"({"start_date":"2026-01-01","end_date":"2026-03-31","mode":"prior_year"})");
    EXPECT_EQ(*pl.find("basis")->string_if(), "accrual");
    EXPECT_TRUE(pl.find("class_id")->is_null());
    EXPECT_EQ(pl.find("columns")->size(), 2u);
    // A null years_back counts as not given and falls back to one year.
    const auto bs = h.ok(reader, "get_comparative_balance_sheet", R"({"as_of_date":"2026-03-31","years_back":null})");
    EXPECT_EQ(bs.find("columns")->size(), 2u);  // the date and one year back
    EXPECT_EQ(*bs.find("basis")->string_if(), "accrual");

    // Unlike the basis, the mode has no default, and the message must name the missing field.
    const auto no_mode =
        h.err(reader, "get_comparative_profit_loss", R"({"start_date":"2026-01-01","end_date":"2026-03-31"})");
    EXPECT_EQ(no_mode.code, "invalid_args");
    EXPECT_NE(no_mode.message.find("mode"), std::string::npos) << no_mode.message;
    // The arguments are well formed one by one, so this is a validation error and not
    // invalid_args: it is the pairing of cash with a class that is refused.
    const auto cash_class = h.err(reader, "get_comparative_profit_loss",
                                  R"({"start_date":"2026-01-01","end_date":"2026-03-31","mode":"months",)"
                                  R"("basis":"cash","class_id":1})");
    EXPECT_EQ(cash_class.code, "validation");
    EXPECT_EQ(cash_class.message,
              "A class filter works on the accrual basis, where every line carries its class.");
}

TEST(ReportHandlers, GrantsAndArgumentsAreCheckedBeforeAnyReportRuns) {
    RemoteHarness h;
    const auto books_reader = RemoteHarness::user(area_bit(Area::Books), kNoAreas, false, "Rea Der", 7);
    h.ok(books_reader, "get_profit_loss", R"({"start_date":"2026-01-01","end_date":"2026-12-31"})");
    // The grant needed depends on the report: a user who can view books gets profit and loss but
    // not the vendor expenses, which belong to purchasing.
    const auto vendor = h.err(books_reader, "get_expense_by_vendor", R"({"start_date":"2026-01-01","end_date":"2026-12-31"})");
    EXPECT_EQ(vendor.code, "not_permitted");
    EXPECT_EQ(vendor.message, "You don't have access to purchasing.");
    // Saving a report counts as changing the books area, so a right to view it is not enough.
    const auto save = h.err(books_reader, "save_custom_report", R"({"name":"A","definition":"{}"})");
    EXPECT_EQ(save.message, "You can look at books, but not change it.");
    const auto no_date = h.err(books_reader, "get_balance_sheet", R"({"basis":"cash"})");
    EXPECT_EQ(no_date.code, "invalid_args");
    EXPECT_EQ(no_date.message, "missing field `as_of_date`");
    // A command without arguments ignores what it is sent: a stray list gives the same answer as
    // no arguments, and the schema call below accepts an unknown field.
    EXPECT_EQ(json::write(h.ok(books_reader, "list_custom_reports", "[1,2]")),
              json::write(h.ok(books_reader, "list_custom_reports")));
    EXPECT_GT(h.ok(books_reader, "get_report_builder_schema", R"({"x":1})").size(), 0u);
    const auto chart = h.ok(books_reader, "get_dashboard_chart_data");
    EXPECT_TRUE(chart.is_object());
}

// Ann creates, Bob edits and Ann deletes, so the stamps have to tell the first author from the
// last editor.
TEST(ReportHandlers, SavedReportsCarryTheirAuthors) {
    RemoteHarness h;
    const auto ann = RemoteHarness::user(kAllAreas, kAllAreas, false, "Ann", 5);
    const auto bob = RemoteHarness::user(kAllAreas, kAllAreas, false, "Bob", 6);
    // The definition is JSON carried inside a JSON string. The raw literal keeps the backslashes,
    // so the inner quotes stay escaped when the text is placed in the arguments.
    const std::string definition = R"({\"data_source\":\"invoices\",\"columns\":[\"invoice_number\"]})";
    const auto saved = h.ok(ann, "save_custom_report", R"({"name":"Open","definition":")" + definition + R"("})");
    ASSERT_TRUE(saved.unsigned_if()) << json::write(saved);
    const auto id = std::to_string(*saved.unsigned_if());
    EXPECT_EQ(report_text(h, "SELECT created_by || '/' || updated_by FROM saved_reports WHERE id = " + id), "Ann/Ann");
    h.ok(bob, "update_custom_report", R"({"id":)" + id + R"(,"name":"Open 2","definition":")" + definition + R"("})");
    // The update changes only the second stamp; Ann remains the author.
    EXPECT_EQ(report_text(h, "SELECT created_by || '/' || updated_by FROM saved_reports WHERE id = " + id), "Ann/Bob");
    h.ok(bob, "set_report_dashboard", R"({"id":)" + id + R"(,"on_dashboard":true})");
    // Exactly one row is expected, which holds because this is read before Ann's delete further
    // down. Bob has run two commands by now, so his count is checked only as at least one.
    EXPECT_EQ(report_count(h, "SELECT COUNT(*) FROM audit_log WHERE table_name = 'saved_reports' AND user_id = 'Ann'"), 1);
    EXPECT_GE(report_count(h, "SELECT COUNT(*) FROM audit_log WHERE table_name = 'saved_reports' AND user_id = 'Bob'"), 1);
    EXPECT_EQ(h.ok(ann, "list_custom_reports").size(), 1u);
    h.ok(ann, "delete_custom_report", R"({"id":)" + id + "}");
    EXPECT_EQ(h.ok(ann, "list_custom_reports").size(), 0u);
}

}  // namespace
}  // namespace qv
