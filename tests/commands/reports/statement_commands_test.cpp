// The statements through the dispatch: basis choice, argument refusals of
// the bridge, reply key orders, paging keys only when asked, an empty
// company answering empty statements, and the whole general ledger's reply
// being its report's record.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "services/reports/general_ledger.hpp"
#include "support/dispatch_call.hpp"

using namespace qv;

// Sends the financial statement commands as JSON text and checks the raw replies. The tests that
// need figures first call post(), which writes a balanced two-line journal entry straight into the
// tables; the others rely on a company without entries. Most checks look for pieces of the body or
// compare it whole, while the last test computes the general ledger directly from the same
// database and expects the command to answer exactly that record's text. post() finds accounts by
// number, so the numbers it is given have to exist already: an unknown one adds no line and leaves
// the entry one-sided.
class FinancialStatementCommands : public test::CompanyCommandsTest {
protected:
    // The source is pasted into the SQL as it stands, so a text value has to bring its own single
    // quotes, as in "'invoice'", and the default becomes a real NULL.
    void post(const std::string& date, const std::string& debit, const std::string& credit, double amount,
              const std::string& source = "NULL") {
        // Counted up before use, so the entries of a test are numbered C-1, C-2 and so on and do
        // not clash.
        ++entries_;
        company.exec("INSERT INTO journal_entries (entry_number, entry_date, is_posted, source_type) VALUES ('C-" +
                     std::to_string(entries_) + "', '" + date + "', 1, " + source + ")");
        // last_insert_rowid() still means the entry at this point, because its insert was the one
        // just before. The account id comes from the SELECT.
        company.exec("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount, line_order)"
                     " SELECT last_insert_rowid(), id, " + std::to_string(amount) + ", 0, 0 FROM accounts WHERE account_number = '" + debit + "'");
        // The last inserted row is now the debit line, so the entry is found as the highest id
        // instead.
        company.exec("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount, line_order)"
                     " SELECT (SELECT MAX(id) FROM journal_entries), id, 0, " + std::to_string(amount) +
                     ", 1 FROM accounts WHERE account_number = '" + credit + "'");
    }
    int entries_ = 0;
};

namespace {

// Compares the first occurrence of each key and is false if either is missing, so an absent key
// cannot pass for a matching order.
bool has_key_before(const std::string& body, const std::string& a, const std::string& b) {
    const auto pa = body.find("\"" + a + "\":");
    const auto pb = body.find("\"" + b + "\":");
    return pa != std::string::npos && pb != std::string::npos && pa < pb;
}

}  // namespace

TEST_F(FinancialStatementCommands, OnlyExactlyCashSelectsTheCashBasis) {
    post("2025-03-01", "1100", "4000", 500, "'invoice'");
    // A basis is written as JSON, so the strings carry their own quotes, while null without quotes
    // is the JSON null and nullptr leaves the argument out.
    const struct {
        const char* basis;  // JSON value or nullptr for none
        const char* expect;
    } cases[] = {{nullptr, "accrual"}, {"\"accrual\"", "accrual"}, {"\"Cash\"", "accrual"}, {"null", "accrual"},
                 {"\"cash\"", "cash"}};
    for (const auto& c : cases) {
        std::string tail = c.basis ? std::string(",\"basis\":") + c.basis : "";
        auto pl = call("get_profit_loss", R"({"startDate":"2025-01-01","endDate":"2025-12-31")" + tail + "}");
        ASSERT_TRUE(pl.ok) << pl.body;
        EXPECT_NE(pl.body.find(std::string("\"basis\":\"") + c.expect + "\""), std::string::npos) << pl.body;
        // The unpaid invoice is income only on the accrual basis.
        EXPECT_EQ(pl.body.find("\"total_revenue\":500") != std::string::npos, std::string(c.expect) == "accrual")
            << pl.body;
        auto bs = call("get_balance_sheet", R"({"asOfDate":"2025-12-31")" + tail + "}");
        ASSERT_TRUE(bs.ok) << bs.body;
        EXPECT_NE(bs.body.find(std::string("\"basis\":\"") + c.expect + "\""), std::string::npos) << bs.body;
    }
}

TEST_F(FinancialStatementCommands, BridgeRefusesIllTypedArguments) {
    // Beyond wrong types, these show the limits: 2.0 is no integer id, a limit of 0 or 5001 is out
    // of range, an offset may not be negative, 2025-02-30 is no calendar day, and 2025-1-1 lacks
    // the leading zeros.
    const std::pair<const char*, const char*> cases[] = {
        {"get_general_ledger", R"({"startDate":"2025-01-01","endDate":"2025-12-31","accountId":2.0})"},
        {"get_general_ledger", R"({"startDate":"2025-01-01","endDate":"2025-12-31","collapseReversals":"true"})"},
        {"get_general_ledger", R"({"startDate":"2025-01-01","endDate":"2025-12-31","collapseReversals":1})"},
        {"get_general_ledger", R"({"startDate":"2025-01-01","endDate":"2025-12-31","limit":0})"},
        {"get_general_ledger", R"({"startDate":"2025-01-01","endDate":"2025-12-31","limit":5001})"},
        {"get_general_ledger", R"({"startDate":"2025-01-01","endDate":"2025-12-31","offset":-1,"limit":10})"},
        {"get_profit_loss", R"({"startDate":"2025-01-01"})"},
        {"get_balance_sheet", R"({"asOfDate":"2025-02-30"})"},
        {"get_trial_balance_report", R"({"asOfDate":20251231})"},
        {"get_cash_flow", R"({"startDate":"2025-1-1","endDate":"2025-12-31"})"},
    };
    for (const auto& [name, args] : cases) {
        auto r = call(name, args);
        EXPECT_FALSE(r.ok) << name << " " << args << " -> " << r.body;
    }
    // The counterpart to the refusals: the same dates pass, and null is accepted for optional
    // arguments.
    auto valid = call("get_general_ledger", R"({"startDate":"2025-01-01","endDate":"2025-12-31","accountId":null,"collapseReversals":null})");
    EXPECT_TRUE(valid.ok) << valid.body;
}

TEST_F(FinancialStatementCommands, ReplyKeyOrdersAndEmptyCompany) {
    // With the start month not yet changed the fiscal year begins in January, so 2026-03-15 falls
    // in the year from 2026-01-01.
    auto fy = call("get_fiscal_year_balances", R"({"asOfDate":"2026-03-15"})");
    ASSERT_TRUE(fy.ok) << fy.body;
    EXPECT_EQ(fy.body, R"({"fiscal_year_start":"2026-01-01","as_of_date":"2026-03-15","balances":[]})");
    // With July as the start month, March 2026 lies before that year's July, so the fiscal year in
    // force began on 2025-07-01.
    company.exec("UPDATE company_settings SET fiscal_year_start_month = 7");
    auto atb = call("get_adjusted_trial_balance", R"({"asOfDate":"2026-03-15"})");
    ASSERT_TRUE(atb.ok) << atb.body;
    EXPECT_TRUE(has_key_before(atb.body, "as_of_date", "fiscal_year_start")) << atb.body;
    EXPECT_NE(atb.body.find("\"fiscal_year_start\":\"2025-07-01\""), std::string::npos);
    auto tb = call("get_trial_balance_report", R"({"asOfDate":"2026-03-15"})");
    ASSERT_TRUE(tb.ok);
    // The totals are written as 0.0 even when there is nothing to add up, so they stay decimal
    // numbers.
    EXPECT_EQ(tb.body, R"({"as_of_date":"2026-03-15","accounts":[],"total_debits":0.0,"total_credits":0.0})");
    auto gl = call("get_general_ledger", R"({"startDate":"2025-01-01","endDate":"2025-12-31"})");
    ASSERT_TRUE(gl.ok);
    EXPECT_EQ(gl.body, R"({"start_date":"2025-01-01","end_date":"2025-12-31","accounts":[]})");
    auto cf = call("get_cash_flow", R"({"startDate":"2025-01-01","endDate":"2025-12-31"})");
    ASSERT_TRUE(cf.ok);
    // The net income line is there even with no entries, with an amount of zero.
    EXPECT_NE(cf.body.find(R"("operating_activities":[{"description":"Net Income","amount":0.0}])"), std::string::npos)
        << cf.body;
}

TEST_F(FinancialStatementCommands, GeneralLedgerPagingKeysOnlyWhenAsked) {
    // Five entries of 10, 20, 30, 40 and 50, each with a debit and a credit line, make the ten
    // lines that the paging below counts.
    for (int i = 1; i <= 5; ++i) post("2025-03-0" + std::to_string(i), "1010", "4000", 10.0 * i);
    auto whole = call("get_general_ledger", R"({"startDate":"2025-01-01","endDate":"2025-12-31"})");
    ASSERT_TRUE(whole.ok);
    EXPECT_EQ(whole.body.find("total_lines"), std::string::npos);
    auto first = call("get_general_ledger", R"({"startDate":"2025-01-01","endDate":"2025-12-31","limit":4})");
    ASSERT_TRUE(first.ok) << first.body;
    // Without an offset the page starts at 0, so four lines lead to a next offset of 4.
    // total_lines counts the whole range, not the page.
    EXPECT_NE(first.body.find(R"("total_lines":10,"next_offset":4})"), std::string::npos) << first.body;
    // Offset 8 leaves two of the ten lines, fewer than the limit, so no further page follows and
    // next_offset is null.
    auto last = call("get_general_ledger", R"({"startDate":"2025-01-01","endDate":"2025-12-31","offset":8,"limit":4})");
    ASSERT_TRUE(last.ok) << last.body;
    EXPECT_NE(last.body.find(R"("total_lines":10,"next_offset":null})"), std::string::npos) << last.body;
    // 150 is 10+20+30+40+50, although the page holds only two lines: the running balance also
    // counts the lines on earlier pages.
    EXPECT_NE(last.body.find(R"("running_balance":150.0)"), std::string::npos) << last.body;
}

// The whole report's reply, written section by section as the report hands
// them on, is the report's record text: every account read in one pass over
// the range, one account, collapsed, a range without lines, descriptions that
// need escapes.
TEST_F(FinancialStatementCommands, WholeGeneralLedgerReplyIsItsReportsRecord) {
    // Odd entries debit 1010 and even ones debit 4000, so both accounts move in both directions.
    // Entry 5, for example, is dated 2025-05-12, has 61.25 and is the one marked as a reversal,
    // which gives the collapsed case something to work on.
    for (int i = 1; i <= 9; ++i) post("2025-0" + std::to_string(i) + "-1" + std::to_string(i % 3), i % 2 ? "1010" : "4000",
                                      i % 2 ? "4000" : "1010", 12.25 * i, i == 5 ? "'reversal'" : "NULL");
    // Puts quotes and a line break into every second entry, both of which JSON has to escape.
    company.exec("UPDATE journal_entries SET description = 'Say \"hi\"' || char(10) || 'then' WHERE id % 2 = 0");
    std::int64_t id = 0;
    {
        // The id is looked up by account number, and the block releases the lock before the
        // commands run.
        auto g = db::lock_connection(company.db());
        auto read = g->query_row("SELECT id FROM accounts WHERE account_number = '1010'",
                                 [](const db::Stmt& st) { return st.get_int64(0); });
        ASSERT_TRUE(read);
        id = *read;
    }
    const std::string account = std::to_string(id);
    // Each case states one query twice, as the command's arguments and as the report's own query.
    // The two have to agree, or the comparison means nothing.
    const struct {
        const char* args;
        reports::GeneralLedgerQuery q;
    } cases[] = {
        {R"({"startDate":"2025-01-01","endDate":"2025-12-31"})", {"2025-01-01", "2025-12-31", std::nullopt, false}},
        {R"({"startDate":"2025-03-01","endDate":"2025-06-30"})", {"2025-03-01", "2025-06-30", std::nullopt, false}},
        {R"({"startDate":"2025-01-01","endDate":"2025-12-31","collapseReversals":true})",
         {"2025-01-01", "2025-12-31", std::nullopt, true}},
        {R"({"startDate":"2026-01-01","endDate":"2026-12-31"})", {"2026-01-01", "2026-12-31", std::nullopt, false}},
    };
    for (const auto& c : cases) {
        auto reply = call("get_general_ledger", c.args);
        ASSERT_TRUE(reply.ok) << reply.body;
        auto report = reports::compute_general_ledger(company.db(), c.q);
        ASSERT_TRUE(report) << report.error().message();
        // Compared byte for byte, so key order and number format count as well as the figures.
        EXPECT_EQ(reply.body, json::write(*report)) << c.args;
    }
    // The account id is known only at run time, so this case stands outside the table.
    auto one = call("get_general_ledger", R"({"startDate":"2025-01-01","endDate":"2025-12-31","accountId":)" + account + "}");
    ASSERT_TRUE(one.ok) << one.body;
    auto report = reports::compute_general_ledger(company.db(), {"2025-01-01", "2025-12-31", id, false});
    ASSERT_TRUE(report);
    EXPECT_EQ(one.body, json::write(*report));
    // Makes sure that an escaped description really is in the reply; without it the comparison
    // could pass on text that needs no escapes.
    EXPECT_NE(one.body.find(R"(Say \"hi\"\nthen)"), std::string::npos) << one.body;
}
