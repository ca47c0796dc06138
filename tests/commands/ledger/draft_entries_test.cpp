// A journal entry saved unposted (a draft) is off the books in every figure
// the screens show, and posting it (by whatever writer sets is_posted)
// brings it into all of them at once; unposting it takes it out again.
#include <gtest/gtest.h>

#include <string>

#include "commands/ledger/ledger_commands_support.hpp"
#include "util/dates.hpp"

namespace {

using qv::test::LedgerCommands;

// One figure of a screen: the command and its arguments. The draft's amount
// (777.77, written nowhere else) is in the reply exactly when the figure
// counts the draft.
struct DraftFigure {
    // Names the figure in a failure message; it takes no part in the call.
    const char* what;
    std::string command;
    // Built at run time, since the arguments carry the current year and the ids of the bank
    // account and budget.
    std::string args;
};

// Searched for as plain text in the JSON replies, so it must stay the same digits as the amounts
// in the entry lines below. A negative figure such as -777.77 contains it too, so the sign does
// not matter.
constexpr const char* kDraftAmount = "777.77";

// Books holding one bank account, one budget for rent and one unposted entry that debits rent and
// credits the bank. That single entry touches an expense, a bank register and a budget, so once
// posted it has to show up in each command listed by figures().
class DraftBooks : public LedgerCommands {
public:
    DraftBooks() : today_(qv::dates::local_today()) {
        // Budget and report ranges run over the whole calendar year of today, so an entry dated
        // today falls inside them on whatever day the test runs.
        const std::string year = today_.substr(0, 4);
        bank_ledger_ = account("1010");
        rent_ = account("6200");
        exec("INSERT INTO bank_accounts (name, account_type, ledger_account_id, current_balance) VALUES "
             "('Operating', 'checking', " + std::to_string(bank_ledger_) + ", 0)");
        // The row just inserted has the highest id, which is how the new bank account, and the
        // budget below, are found.
        bank_ = scalar_int("SELECT MAX(id) FROM bank_accounts");
        ok("create_budget", R"({"budget":{"name":"Rent )" + year + R"(","fiscal_year":)" + year +
                                R"(,"start_date":")" + year + R"(-01-01","end_date":")" + year +
                                R"(-12-31","budget_type":"annual","status":"active","total_budgeted":0,)"
                                R"("total_spent":0}})");
        budget_ = scalar_int("SELECT MAX(id) FROM budgets");
        // The budgeted 1000 keeps the draft's amount out of the remainder: 1000 - 777.77 = 222.23.
        // The budget reply can therefore show 777.77 only through the actual spending.
        ok("create_budget_item", R"({"item":{"budget_id":)" + std::to_string(budget_) + R"(,"account_id":)" +
                                     std::to_string(rent_) + R"(,"period_start":")" + year +
                                     R"(-01-01","period_end":")" + year +
                                     R"(-12-31","budgeted_amount":1000,"actual_amount":0,"variance":0}})");
        // The draft, as the journal entry form saves it unposted.
        const std::string lines = R"([{"account_id":)" + std::to_string(rent_) +
                                  R"(,"debit_amount":777.77,"line_order":1},{"account_id":)" +
                                  std::to_string(bank_ledger_) + R"(,"credit_amount":777.77,"line_order":2}])";
        // The reply to create_journal_entry is the bare id of the new entry, so it converts
        // straight to a number.
        draft_ = std::stoll(ok("create_journal_entry", R"({"entry":{"entry_number":"D-1","entry_date":")" + today_ +
                                                           R"(","description":"Rent draft","is_posted":false,)"
                                                           R"("lines":)" + lines + "}}"));
    }

    std::vector<DraftFigure> figures() const {
        const std::string year = today_.substr(0, 4);
        // Holds the two date members without braces, so that a call can close the object at once
        // or add a basis member first.
        const std::string range = R"("startDate":")" + year + R"(-01-01","endDate":")" + year + R"(-12-31")";
        return {
            {"trial balance", "get_trial_balance", R"({"asOfDate":")" + year + R"(-12-31"})"},
            {"trial balance report", "get_trial_balance_report", R"({"asOfDate":")" + year + R"(-12-31"})"},
            {"profit and loss", "get_profit_loss", "{" + range + "}"},
            {"profit and loss, cash basis", "get_profit_loss", "{" + range + R"(,"basis":"cash"})"},
            {"balance sheet", "get_balance_sheet", R"({"asOfDate":")" + year + R"(-12-31"})"},
            {"balance sheet, cash basis", "get_balance_sheet", R"({"asOfDate":")" + year + R"(-12-31","basis":"cash"})"},
            {"cash flow", "get_cash_flow", "{" + range + "}"},
            {"chart of accounts", "get_accounts", "{}"},
            {"bank balance", "get_bank_accounts", "{}"},
            {"register page", "get_bank_register", R"({"bankAccountId":)" + std::to_string(bank_) + "}"},
            {"whole register", "get_bank_register", R"({"bankAccountId":)" + std::to_string(bank_) +
                                                         R"(,"limit":0})"},
            {"budget actuals", "get_budget_vs_actual", R"({"budgetId":)" + std::to_string(budget_) + "}"},
            {"custom transaction report", "get_custom_transaction_report",
             R"({"startDate":")" + year + R"(-01-01","endDate":")" + year + R"(-12-31"})"},
            {"report builder", "run_custom_report",
             R"({"query":{"data_source":"transactions","columns":["date","debit"],"start_date":")" + year +
                 R"(-01-01","end_date":")" + year + R"(-12-31"}})"},
            {"dashboard", "get_dashboard_data", "{}"},
            {"dashboard stats", "get_dashboard_stats", "{}"},
        };
    }

    // Each figure, with whether its reply shows the draft's amount.
    void expect_in_figures(bool counted, const std::string& when) {
        // Compares presence with the expected flag, so the same loop proves that the amount is
        // missing from a draft's figures and present in a posted entry's. On failure the body is
        // cut to 600 characters to keep the message readable.
        for (const auto& f : figures()) {
            const std::string body = ok(f.command, f.args);
            EXPECT_EQ(body.find(kDraftAmount) != std::string::npos, counted)
                << f.what << " " << when << ": " << body.substr(0, 600);
        }
    }

    std::int64_t draft() const { return draft_; }
    std::int64_t bank_ledger() const { return bank_ledger_; }
    std::int64_t rent() const { return rent_; }

private:
    // Taken once at construction, so the draft's date and the report ranges come from the same day
    // even if midnight passes during the test.
    std::string today_;
    std::int64_t bank_ledger_ = 0, rent_ = 0, bank_ = 0, budget_ = 0, draft_ = 0;
};

TEST(DraftEntries, ADraftIsInNoFigureUntilPostedThenInEvery) {
    DraftBooks books;
    // The journal list still shows it, as a draft.
    EXPECT_NE(books.ok("get_journal_entries", R"({"filter":{}})").find(R"("is_posted":false)"), std::string::npos);
    books.expect_in_figures(false, "as a draft");
    EXPECT_EQ(books.balance(books.rent()), 0.0);
    EXPECT_EQ(books.balance(books.bank_ledger()), 0.0);

    // Written by plain SQL and not through a command, so the figures have to follow the is_posted
    // column itself. An update that only the journal commands knew about would fail here.
    books.exec("UPDATE journal_entries SET is_posted = 1 WHERE id = " + std::to_string(books.draft()));
    books.expect_in_figures(true, "once posted");
    // Balances count debits as positive: the rent debit gives 777.77 and the bank credit gives
    // -777.77.
    EXPECT_EQ(books.balance(books.rent()), 777.77);
    EXPECT_EQ(books.balance(books.bank_ledger()), -777.77);

    // The way back matters as much as the way in: a total that was added on posting must be taken
    // off again, or the balances would stay at 777.77.
    books.exec("UPDATE journal_entries SET is_posted = 0 WHERE id = " + std::to_string(books.draft()));
    books.expect_in_figures(false, "back to a draft");
    EXPECT_EQ(books.balance(books.rent()), 0.0);
    EXPECT_EQ(books.balance(books.bank_ledger()), 0.0);
}

// Editing a draft's lines and deleting it move no figure; a draft's lines
// stay out of the running balances through the edit.
TEST(DraftEntries, EditingOrDeletingADraftMovesNoFigure) {
    DraftBooks books;
    // The credit moves from the bank's ledger account to account 1000 while the rent debit stays,
    // so the edit covers one account that is kept and one that is new to the entry.
    const std::string lines = R"([{"account_id":)" + std::to_string(books.rent()) +
                              R"(,"debit_amount":777.77,"line_order":1},{"account_id":)" +
                              std::to_string(books.account("1000")) + R"(,"credit_amount":777.77,"line_order":2}])";
    // Read just before the edit and sent back with it, so the update refers to the current version
    // of the row.
    const std::string version = books.scalar_text("SELECT row_version FROM journal_entries WHERE id = " +
                                                  std::to_string(books.draft()));
    books.ok("update_journal_entry", R"({"entry":{"id":)" + std::to_string(books.draft()) +
                                         R"(,"entry_number":"D-1","entry_date":")" + qv::dates::local_today() +
                                         R"(","description":"Rent draft","is_posted":false,"row_version":)" + version +
                                         R"(,"lines":)" + lines + "}}");
    books.expect_in_figures(false, "after its edit");
    EXPECT_EQ(books.balance(books.account("1000")), 0.0);
    EXPECT_EQ(books.balance(books.rent()), 0.0);
    // Deletes the entry row directly, with no command involved and no separate statement for its
    // lines.
    books.exec("DELETE FROM journal_entries WHERE id = " + std::to_string(books.draft()));
    books.expect_in_figures(false, "deleted");
    EXPECT_EQ(books.balance(books.rent()), 0.0);
    // The draft is the only entry made in these books, so the monthly totals must count no lines
    // at all. SUM over an empty table is NULL, which COALESCE turns into 0, so a table with no
    // rows passes as well.
    EXPECT_EQ(books.scalar_int("SELECT COALESCE(SUM(line_count), 0) FROM qv_perf_ledger_month_totals"), 0);
}

}  // namespace
