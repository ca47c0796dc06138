// Statement reconciliation: the chain of beginning balances, the statement
// date rules, the worksheet's lines, the finalize tolerance, reopen and
// delete guards, the report, and the refusals that keep foreign lines out.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "models/banking/reconciliation.hpp"
#include "services/banking/bank_reconciliation.hpp"
#include "services/ledger/opening_balance.hpp"
#include "support/banking_company.hpp"

using namespace qv;
using qv::test::BankingCompany;

namespace {

// A company's books with one checking register and its bank account. Members initialise in
// declaration order, so checking must stay above bank_id, which uses it. The helpers read both at
// call time, so a test can point them at another account by assigning the two members.
struct RecBooks : BankingCompany {
    std::int64_t checking = account("1010");
    std::int64_t sales = account("4000");
    std::int64_t bank_id = bank("Operating", checking);

    // Opens a reconciliation on the current bank_id and gives its id. A refusal is recorded as a
    // failure with its message, but the test runs on with id 0, so the first message printed is
    // the one to read.
    std::int64_t start(const std::string& date, double ending) {
        auto r = banking::start_reconciliation(db(), bank_id, date, ending);
        EXPECT_TRUE(r) << (r ? "" : format_app_error(r.error()));
        return r ? *r->id : 0;
    }
    // Ticks or unticks a line where the test expects that to be accepted. Tests that expect a
    // refusal call set_line_cleared directly and compare the message.
    void clear(std::int64_t rec, std::int64_t line_id, bool on = true) {
        auto r = banking::set_line_cleared(db(), rec, line_id, on);
        EXPECT_TRUE(r) << (r ? "" : format_app_error(r.error()));
    }
    // Posts `amount` on the checking account and gives its bank line.
    std::int64_t posted(const std::string& date, double amount) {
        // Static, so the count runs on across the tests in one process and references don't
        // repeat. The number a given entry gets therefore depends on which tests ran before it,
        // and no assertion should name one.
        static int n = 0;
        // The entry posts against sales, so it has lines on both accounts. Only the line on
        // checking belongs to the register, and that is the id handed back.
        return bank_line(post(checking, sales, date, amount, "R-" + std::to_string(++n)), checking);
    }
};

// Turns an outcome into text that EXPECT_EQ can compare. Success becomes "(passed)", so a rule
// that fails to refuse shows up as a readable mismatch, and error() is read only when there is
// one.
std::string refusal(const Status& s) { return s ? std::string("(passed)") : format_app_error(s.error()); }
template <class T>
std::string refusal(const Result<T>& r) {
    return r ? std::string("(passed)") : format_app_error(r.error());
}

}  // namespace

TEST(BankReconciliation, ChainBeginsAtTheLastEndingBalance) {
    RecBooks b;
    const auto l1 = b.posted("2024-01-10", 100.0);
    const auto first = b.start("2024-01-31", 100.0);
    // With no earlier finalized statement and no opening balance the chain starts at zero, so
    // ticking the 100.00 deposit alone reaches the ending balance and lets it finalize.
    EXPECT_DOUBLE_EQ(banking::load_reconciliation(b.db(), first)->beginning_balance, 0.0);
    b.clear(first, l1);
    ASSERT_TRUE(banking::finalize_reconciliation(b.db(), first));

    // The same date as the finalized statement is refused too: the next one must be strictly
    // later.
    EXPECT_EQ(refusal(banking::start_reconciliation(b.db(), b.bank_id, "2024-01-31", 100.0)),
              "Validation error: Statement date must be after the last finalized reconciliation (2024-01-31).");
    const auto second = b.start("2024-02-29", 100.0);
    EXPECT_DOUBLE_EQ(banking::load_reconciliation(b.db(), second)->beginning_balance, 100.0);
    // March 31 is later than both statements, so the date rules pass and only the open February
    // draft can cause this refusal.
    EXPECT_EQ(refusal(banking::start_reconciliation(b.db(), b.bank_id, "2024-03-31", 1.0)),
              "Validation error: This account already has a reconciliation in progress. Finish or discard it first.");
    // The statement date is checked for form before anything else.
    for (const char* bad : {"2024-1-31", "2024/01/31", "2024-02-30", ""})
        EXPECT_NE(refusal(banking::start_reconciliation(b.db(), b.bank_id, bad, 1.0)).find("Statement date"),
                  std::string::npos)
            << bad;
}

TEST(BankReconciliation, OwedAccountsStoreTheBalanceWithItsSignTurned) {
    RecBooks b;
    const auto card = b.bank("Visa", b.account("2100"), "credit_card");
    // The caller enters the balance as printed, 500.00 owed. It is stored as -500.00, and
    // owed_orientation tells a reader that the sign was turned.
    auto r = banking::start_reconciliation(b.db(), card, "2024-01-31", 500.0);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->statement_ending_balance, -500.0);
    EXPECT_TRUE(r->owed_orientation);
    // The same figure on the checking account keeps its sign, so the turn depends on the kind of
    // bank account.
    auto c = banking::start_reconciliation(b.db(), b.bank_id, "2024-01-31", 500.0);
    ASSERT_TRUE(c);
    EXPECT_DOUBLE_EQ(c->statement_ending_balance, 500.0);
    EXPECT_FALSE(c->owed_orientation);
    // An unknown bank account is an error, not an empty list.
    EXPECT_EQ(refusal(banking::list_reconciliations(b.db(), 4040)), "Not found: bank account 4040 not found");
}

TEST(BankReconciliation, WorksheetOffersLinesOnOrBeforeTheStatementDate) {
    RecBooks b;
    // Posted out of date order on purpose: the January 5 line is created last but must come first
    // in the worksheet.
    const auto on = b.posted("2024-01-31", 40.0);
    const auto after = b.posted("2024-02-01", 7.0);
    const auto zero = b.posted("2024-01-05", 0.0);
    const auto rec = b.start("2024-01-31", 40.0);
    auto ws = banking::build_reconciliation_worksheet(b.db(), rec);
    ASSERT_TRUE(ws);
    ASSERT_EQ(ws->lines.size(), 2u);
    EXPECT_EQ(ws->lines[0].journal_entry_line_id, zero);
    EXPECT_EQ(ws->lines[1].journal_entry_line_id, on);
    // The book balance stops at the statement date as well: 40.00 + 0.00, without the 7.00 of
    // February 1.
    EXPECT_DOUBLE_EQ(ws->book_balance, 40.0);
    b.clear(rec, on);
    b.clear(rec, on);  // twice: one item
    b.clear(rec, zero);
    b.clear(rec, after, false);  // un-clearing a line that is not cleared is fine
    // One row for the January 31 line despite two ticks, one for the zero line, and none for the
    // February line that was only unticked.
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM bank_reconciliation_items"), 2);
    ws = banking::build_reconciliation_worksheet(b.db(), rec);
    EXPECT_DOUBLE_EQ(ws->cleared_deposits, 40.0);
    // 0.00 beginning + 40.00 deposits + 0.00 for the zero line equals the 40.00 ending.
    EXPECT_DOUBLE_EQ(ws->difference, 0.0);

    // A line dated after the statement, or on another account, cannot be ticked.
    const auto foreign = b.bank_line(b.post(b.account("1020"), b.sales, "2024-01-03", 9.0, "F-1"), b.account("1020"));
    const std::string kOutside =
        "Validation error: That line isn't in this reconciliation's register on or before the statement date, so "
        "it can't be cleared here.";
    EXPECT_EQ(refusal(banking::set_line_cleared(b.db(), rec, after, true)), kOutside);
    EXPECT_EQ(refusal(banking::set_line_cleared(b.db(), rec, foreign, true)), kOutside);
    // The refused ticks left no row behind.
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM bank_reconciliation_items"), 2);

    ASSERT_TRUE(banking::finalize_reconciliation(b.db(), rec));
    // Finalizing freezes unticking as well as ticking.
    EXPECT_EQ(refusal(banking::set_line_cleared(b.db(), rec, on, false)),
              "Validation error: This reconciliation is finalized and can no longer be edited.");
    // A later worksheet shows only what never cleared.
    const auto next = b.start("2024-02-29", 47.0);
    ws = banking::build_reconciliation_worksheet(b.db(), next);
    ASSERT_EQ(ws->lines.size(), 1u);
    EXPECT_EQ(ws->lines[0].journal_entry_line_id, after);
    // This line's date falls within the February statement, so the register rule lets it through
    // and the refusal comes from January already holding it.
    EXPECT_EQ(refusal(banking::set_line_cleared(b.db(), next, on, true)),
              "Validation error: That transaction is already cleared in another reconciliation.");
    // January holds the first line. The second is offered by the new draft but has not been ticked
    // anywhere.
    EXPECT_EQ(*banking::count_line_reconciliations(b.db(), on), true);
    EXPECT_EQ(*banking::count_line_reconciliations(b.db(), after), false);
}

TEST(BankReconciliation, FinalizeWithinHalfACent) {
    struct Case {
        // Statement ending balance minus cleared balance. For -12.5 the ending is 87.50 against
        // 100.00 cleared, so the message must keep the minus sign.
        double difference;
        const char* refusal;  // nullptr when it finalizes
    };
    // The limit is tried on both signs, and half a cent itself still finalizes. At 0.006 the
    // message shows the rounded 0.01, not the raw figure.
    const Case cases[] = {
        {0.004, nullptr},
        {-0.004, nullptr},
        {0.005, nullptr},
        {0.006, "Validation error: Can't finalize: the cleared balance is off by 0.01 from the statement ending "
                "balance. Clear or un-clear items until the difference is $0.00."},
        {-12.5, "Validation error: Can't finalize: the cleared balance is off by -12.50 from the statement ending "
                "balance. Clear or un-clear items until the difference is $0.00."},
    };
    RecBooks b;  // one company; a fresh bank and ledger account per case
    int n = 0;
    for (const Case& c : cases) {
        // Gives ledger numbers 1091 to 1095. A new account per case is needed because a refused
        // case leaves its draft open, which would block the next start on the same bank account,
        // and a finalized one would block the repeated statement date.
        b.checking = b.new_ledger("10" + std::to_string(90 + ++n));
        b.bank_id = b.bank("Case " + std::to_string(n), b.checking);
        const auto l = b.posted("2024-01-10", 100.0);
        const auto rec = b.start("2024-01-31", 100.0 + c.difference);
        b.clear(rec, l);
        auto r = banking::finalize_reconciliation(b.db(), rec);
        if (!c.refusal) {
            // The streamed text is evaluated only when the assertion fails, so error() is not
            // touched on a success.
            ASSERT_TRUE(r) << c.difference << ": " << format_app_error(r.error());
            EXPECT_EQ(r->status, "finalized");
            EXPECT_TRUE(r->finalized_at);
            EXPECT_EQ(refusal(banking::finalize_reconciliation(b.db(), rec)),
                      "Validation error: This reconciliation is already finalized.");
        } else {
            EXPECT_EQ(refusal(r), c.refusal) << c.difference;
            // A refused finalize must leave the reconciliation as an editable draft.
            EXPECT_EQ(banking::load_reconciliation(b.db(), rec)->status, "draft");
        }
    }
}

TEST(BankReconciliation, ReopenAndDeleteOnlyTheLatest) {
    RecBooks b;
    const auto l1 = b.posted("2024-01-10", 10.0), l2 = b.posted("2024-02-10", 5.0);
    const auto jan = b.start("2024-01-31", 10.0);
    b.clear(jan, l1);
    ASSERT_TRUE(banking::finalize_reconciliation(b.db(), jan));
    // February begins at January's 10.00, and the 5.00 line brings it to 15.00.
    const auto feb = b.start("2024-02-29", 15.0);
    b.clear(feb, l2);
    ASSERT_TRUE(banking::finalize_reconciliation(b.db(), feb));

    const std::string kNotLatest =
        "Validation error: Only the most recent finalized reconciliation can be reopened or undone. To go further "
        "back, reopen and discard the later ones first.";
    // February's beginning balance rests on January's ending, so January can be neither reopened
    // nor deleted while February is finalized on top of it.
    EXPECT_EQ(refusal(banking::reopen_reconciliation(b.db(), jan)), kNotLatest);
    EXPECT_EQ(refusal(banking::delete_reconciliation(b.db(), jan)), kNotLatest);

    auto reopened = banking::reopen_reconciliation(b.db(), feb);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->status, "draft");
    EXPECT_FALSE(reopened->finalized_at);
    // Reopening changes the status but keeps the ticks, so the work need not be repeated.
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM bank_reconciliation_items WHERE reconciliation_id = " +
                           std::to_string(feb)),
              1);
    // The log says "draft (reopened)" while the record itself holds plain "draft", so code that
    // tests the status must not look for the logged wording.
    EXPECT_EQ(b.scalar_text("SELECT old_values || ' -> ' || new_values FROM audit_log WHERE table_name = "
                            "'bank_reconciliations' AND action = 'UPDATE'"),
              "{\"statement_date\":\"2024-02-29\",\"status\":\"finalized\"} -> "
              "{\"statement_date\":\"2024-02-29\",\"status\":\"draft (reopened)\"}");
    EXPECT_EQ(refusal(banking::reopen_reconciliation(b.db(), feb)),
              "Validation error: This reconciliation is already in progress.");
    // The January one is now the latest finalized, but a draft stands on it.
    EXPECT_EQ(refusal(banking::delete_reconciliation(b.db(), jan)),
              "Validation error: Discard the in-progress reconciliation first — its beginning balance is based on "
              "this one.");
    // Notes: stored on a draft, ignored on a finalized one.
    ASSERT_TRUE(banking::update_reconciliation_notes(b.db(), feb, ""));
    // The call on the finalized January reports success although nothing is stored, so a caller
    // can't learn from the result that the note was dropped.
    ASSERT_TRUE(banking::update_reconciliation_notes(b.db(), jan, "late"));
    // An empty note is stored as an empty string, which stays distinct from having no note at all,
    // as January does.
    EXPECT_EQ(banking::load_reconciliation(b.db(), feb)->notes, "");
    EXPECT_FALSE(banking::load_reconciliation(b.db(), jan)->notes);
    ASSERT_TRUE(banking::delete_reconciliation(b.db(), feb));  // a draft goes without further rule
    // February's tick went with its draft, and January's remains.
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM bank_reconciliation_items"), 1);
    // With the draft gone January is the latest and nothing stands on it, so even a finalized
    // reconciliation can be deleted.
    ASSERT_TRUE(banking::delete_reconciliation(b.db(), jan));
    EXPECT_EQ(refusal(banking::delete_reconciliation(b.db(), jan)),
              "Not found: reconciliation " + std::to_string(jan) + " not found");
}

TEST(BankReconciliation, ReportSplitsWhatHasNotCleared) {
    RecBooks b;
    // Four lines, one for each place a line can land: a positive, a negative, a zero, and one that
    // gets ticked.
    const auto dep = b.posted("2024-01-05", 200.0), chk = b.posted("2024-01-06", -80.0);
    const auto zero = b.posted("2024-01-07", 0.0), cleared = b.posted("2024-01-08", 50.0);
    const auto rec = b.start("2024-01-31", 50.0);
    b.clear(rec, cleared);
    auto rep = banking::build_reconciliation_report(b.db(), rec);
    ASSERT_TRUE(rep);
    EXPECT_EQ(rep->bank_account_name, "Operating");
    ASSERT_EQ(rep->outstanding_checks.size(), 1u);
    EXPECT_EQ(rep->outstanding_checks[0].journal_entry_line_id, chk);
    // Only negative amounts count as checks. The zero line is listed with the deposits and adds
    // nothing to their total.
    ASSERT_EQ(rep->deposits_in_transit.size(), 2u);
    EXPECT_EQ(rep->deposits_in_transit[0].journal_entry_line_id, dep);
    EXPECT_EQ(rep->deposits_in_transit[1].journal_entry_line_id, zero);
    // Checks are totalled as a positive amount, which is then subtracted: 50.00 ending + 200.00 -
    // 80.00 = 170.00. The books reach the same figure from 200.00 - 80.00 + 0.00 + 50.00.
    EXPECT_DOUBLE_EQ(rep->outstanding_checks_total, 80.0);
    EXPECT_DOUBLE_EQ(rep->deposits_in_transit_total, 200.0);
    EXPECT_DOUBLE_EQ(rep->adjusted_bank_balance, 170.0);
    EXPECT_DOUBLE_EQ(rep->book_balance, 170.0);

    for (auto l : {dep, chk, zero}) b.clear(rec, l);
    rep = banking::build_reconciliation_report(b.db(), rec);
    EXPECT_TRUE(rep->outstanding_checks.empty());
    EXPECT_TRUE(rep->deposits_in_transit.empty());
    EXPECT_DOUBLE_EQ(rep->outstanding_checks_total, 0.0);
    EXPECT_DOUBLE_EQ(rep->deposits_in_transit_total, 0.0);
    EXPECT_DOUBLE_EQ(rep->adjusted_bank_balance, rep->statement_ending_balance);
}

TEST(BankReconciliation, ConcurrentStartsLeaveOneDraft) {
    RecBooks b;
    std::promise<void> go;
    // A shared future, because both threads wait on it; a plain one can be waited on through a
    // single owner and read once.
    auto gate = go.get_future().share();
    auto starter = [&] {
        gate.wait();
        return banking::start_reconciliation(b.db(), b.bank_id, "2024-01-31", 1.0).has_value();
    };
    // The async policy forces real threads. With the default policy the calls could be deferred
    // until get() and run one after the other, which would not test the race.
    auto f1 = std::async(std::launch::async, starter), f2 = std::async(std::launch::async, starter);
    // Opens the gate for both starters, so their checks for an existing draft can overlap. It must
    // come before get(), or both sides would wait forever.
    go.set_value();
    const int started = int(f1.get()) + int(f2.get());
    // Either thread may win, so only the sum is checked. The row count below confirms that the
    // loser left no draft of its own.
    EXPECT_EQ(started, 1);
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM bank_reconciliations WHERE status = 'draft'"), 1);
}

// The first statement begins from the account's opening balance, wherever its
// date falls against the statement's; the opening balance is never a line to
// tick, and the chain carries it exactly once.
TEST(BankReconciliation, FirstStatementBeginsAtTheOpeningBalance) {
    struct Case {
        const char* name;
        const char* opening_date;  // nullptr: no opening balance posted
        double opening;
        // The opening balance when it is dated on or before January 31, otherwise zero.
        double first_beginning;  // the first statement (2024-01-31)
    };
    const Case cases[] = {
        {"before the statement", "2023-12-31", 12000.0, 12000.0},
        {"on the statement date", "2024-01-31", 12000.0, 12000.0},
        {"after the statement", "2024-02-15", 12000.0, 0.0},
        {"overdrawn", "2023-12-31", -350.25, -350.25},
        {"zero", "2023-12-31", 0.0, 0.0},
        {"none", nullptr, 0.0, 0.0},
    };
    RecBooks b;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives ledger numbers 1051 to 1056, so each case has its own chain and its own opening
        // balance.
        b.checking = b.new_ledger("10" + std::to_string(50 + ++n));
        b.bank_id = b.bank("Case " + std::to_string(n), b.checking);
        if (c.opening_date) {
            ASSERT_TRUE(ledger::set_account_opening_balance(b.db(), b.checking, c.opening_date, c.opening));
        }
        const auto dep = b.posted("2024-01-10", 263.68);
        // One deposit lies between beginning and ending. For the overdrawn case this is -350.25 +
        // 263.68 = -86.57.
        const double first_ending = c.first_beginning + 263.68;
        const auto first = b.start("2024-01-31", first_ending);

        auto ws = banking::build_reconciliation_worksheet(b.db(), first);
        ASSERT_TRUE(ws);
        EXPECT_DOUBLE_EQ(ws->reconciliation.beginning_balance, c.first_beginning);
        ASSERT_EQ(ws->lines.size(), 1u);  // the deposit only
        EXPECT_EQ(ws->lines[0].journal_entry_line_id, dep);
        b.clear(first, dep);
        ws = banking::build_reconciliation_worksheet(b.db(), first);
        EXPECT_DOUBLE_EQ(ws->cleared_deposits, 263.68);
        // Sums of such decimals are not exact in binary, so derived figures are compared with a
        // small allowance.
        EXPECT_NEAR(ws->difference, 0.0, 1e-9);
        auto rep = banking::build_reconciliation_report(b.db(), first);
        ASSERT_TRUE(rep);
        EXPECT_DOUBLE_EQ(rep->beginning_balance, c.first_beginning);
        EXPECT_TRUE(rep->deposits_in_transit.empty());
        EXPECT_NEAR(rep->adjusted_bank_balance, rep->book_balance, 1e-9);  // ties out
        ASSERT_TRUE(banking::finalize_reconciliation(b.db(), first));
        auto listed = banking::list_reconciliations(b.db(), b.bank_id);
        ASSERT_TRUE(listed);
        ASSERT_EQ(listed->size(), 1u);
        // The list and the single load must agree with the worksheet and report on the beginning
        // balance, now that the statement is finalized.
        EXPECT_DOUBLE_EQ((*listed)[0].beginning_balance, c.first_beginning);
        EXPECT_DOUBLE_EQ(banking::load_reconciliation(b.db(), first)->beginning_balance, c.first_beginning);

        // The next statement begins where the bank's balance stands: the
        // opening balance is counted once, whichever statement reached it.
        const auto second = b.start("2024-02-29", c.opening + 263.68);
        ws = banking::build_reconciliation_worksheet(b.db(), second);
        ASSERT_TRUE(ws);
        EXPECT_NEAR(ws->reconciliation.beginning_balance, c.opening + 263.68, 1e-9);
        // No line is offered even when the opening balance is dated within February, so the
        // difference has to be zero without a tick.
        EXPECT_TRUE(ws->lines.empty());
        EXPECT_NEAR(ws->difference, 0.0, 1e-9);
        EXPECT_NEAR(ws->book_balance, c.opening + 263.68, 1e-9);
        ASSERT_TRUE(banking::finalize_reconciliation(b.db(), second));
        // Once finalized into the chain, the opening balance is locked like any cleared line.
        if (c.opening_date && c.opening != 0.0) {
            // Asked only after the second statement, since in the February 15 case the first one
            // did not yet contain the opening balance.
            EXPECT_FALSE(ledger::set_account_opening_balance(b.db(), b.checking, c.opening_date, 1.0));
        }
    }
}

// A draft begins at the opening balance as it stands: changed while the draft
// is open, the draft follows it.
TEST(BankReconciliation, DraftFollowsAChangedOpeningBalance) {
    RecBooks b;
    ASSERT_TRUE(ledger::set_account_opening_balance(b.db(), b.checking, "2023-12-31", 12000.0));
    // The ending matches the later opening balance, not the present one: the difference is 11000 -
    // 12000 = -1000 until the change below brings it to zero.
    const auto rec = b.start("2024-01-31", 11000.0);
    EXPECT_DOUBLE_EQ(banking::load_reconciliation(b.db(), rec)->beginning_balance, 12000.0);
    // This must succeed: an open draft does not lock the opening balance, unlike a finalized
    // statement.
    ASSERT_TRUE(ledger::set_account_opening_balance(b.db(), b.checking, "2023-12-31", 11000.0));
    auto ws = banking::build_reconciliation_worksheet(b.db(), rec);
    ASSERT_TRUE(ws);
    EXPECT_DOUBLE_EQ(ws->reconciliation.beginning_balance, 11000.0);
    EXPECT_TRUE(ws->lines.empty());
    EXPECT_DOUBLE_EQ(ws->difference, 0.0);
}

// Lines whose entries the bank feed confirmed start out cleared; matched but
// unconfirmed lines, lines the bank posted after the statement date and
// another account's confirmations do not.
TEST(BankReconciliation, FeedReconciledLinesStartCleared) {
    RecBooks b;
    const auto other_bank = b.bank("Savings", b.account("1020"));
    struct Line {
        const char* date;
        double amount;
        const char* feed_status;  // nullptr: no imported line
        const char* bank_posted;  // the bank's date of the imported line
        // Files the imported line under the savings account while its matched entry sits in
        // checking, so the match alone must not clear the checking line.
        bool on_other_account;
        bool cleared;
    };
    const Line table[] = {
        {"2024-01-05", 500.0, "reconciled", "2024-01-05", false, true},
        {"2024-01-12", -120.0, "reconciled", "2024-01-13", false, true},
        {"2024-01-20", -40.0, "matched", "2024-01-20", false, false},
        {"2024-01-30", -75.0, "reconciled", "2024-02-02", false, false},  // posted by the bank after the statement
        {"2024-01-22", 60.0, "reconciled", "2024-01-22", true, false},
        {"2024-01-25", 33.0, nullptr, nullptr, false, false},
    };
    std::vector<std::int64_t> line_ids;
    int k = 0;
    for (const Line& l : table) {
        const auto entry = b.post(b.checking, b.sales, l.date, l.amount, "FEED-" + std::to_string(++k));
        line_ids.push_back(b.bank_line(entry, b.checking));
        // The last row has no imported line, so it stays a book entry the bank feed knows nothing
        // about.
        if (!l.feed_status) continue;
        const auto t = b.txn(l.on_other_account ? other_bank : b.bank_id, l.bank_posted, l.amount, "Line", l.feed_status);
        // Ties the imported line to the journal entry and sets the bank's posting date, which
        // decides whether the line counts as cleared by the statement date. The January 30 payment
        // was posted on February 2 and so starts unticked.
        b.exec("UPDATE bank_transactions SET matched_journal_entry_id = " + std::to_string(entry) + ", post_date = '" +
               l.bank_posted + "' WHERE id = " + std::to_string(t));
    }
    // Only the first two rows start ticked: 500.00 - 120.00 = 380.00, which makes the difference
    // zero with no manual tick.
    const auto rec = b.start("2024-01-31", 380.0);
    auto ws = banking::build_reconciliation_worksheet(b.db(), rec);
    ASSERT_TRUE(ws);
    // Feed status affects only the tick. All the rows are dated in January in the books, so all
    // are offered.
    ASSERT_EQ(ws->lines.size(), std::size(table));
    for (std::size_t i = 0; i < std::size(table); ++i) {
        // Looked up by id because the table is not in date order: the January 30 row stands before
        // January 22 and 25.
        const auto& line = *std::find_if(ws->lines.begin(), ws->lines.end(),
                                         [&](const auto& x) { return x.journal_entry_line_id == line_ids[i]; });
        EXPECT_EQ(line.cleared, table[i].cleared) << table[i].date;
    }
    EXPECT_DOUBLE_EQ(ws->cleared_deposits, 500.0);
    EXPECT_DOUBLE_EQ(ws->cleared_payments, 120.0);
    EXPECT_DOUBLE_EQ(ws->difference, 0.0);
    // A pre-cleared line can be unticked like any other and stays unticked.
    b.clear(rec, line_ids[1], false);
    // The worksheet is built afresh here, so this shows that the feed's confirmation does not tick
    // the line again.
    EXPECT_DOUBLE_EQ(banking::build_reconciliation_worksheet(b.db(), rec)->cleared_payments, 0.0);
}

// A card's opening balance owed is where its first statement begins, in the
// account's own terms (owed is negative), so the balance entered as printed
// ties out once the charges are ticked.
TEST(BankReconciliation, CardBeginsAtTheBalanceOwed) {
    RecBooks b;
    const auto card_ledger = b.account("2100");
    const auto card = b.bank("Visa", card_ledger, "credit_card");
    // The ledger takes the amount owed as a positive 500.00 for this account, while the
    // reconciliation below reports it as -500.00.
    ASSERT_TRUE(ledger::set_account_opening_balance(b.db(), card_ledger, "2023-12-31", 500.0));
    // A charge is posted as a negative amount on the card, since it deepens the debt.
    const auto charge = b.bank_line(b.post(card_ledger, b.account("6200"), "2024-01-12", -80.0, "CARD-1"), card_ledger);
    auto rec = banking::start_reconciliation(b.db(), card, "2024-01-31", 580.0);
    ASSERT_TRUE(rec) << format_app_error(rec.error());
    EXPECT_DOUBLE_EQ(rec->beginning_balance, -500.0);
    b.clear(*rec->id, charge);
    auto ws = banking::build_reconciliation_worksheet(b.db(), *rec->id);
    ASSERT_TRUE(ws);
    ASSERT_EQ(ws->lines.size(), 1u);
    EXPECT_DOUBLE_EQ(ws->cleared_payments, 80.0);
    // -500.00 - 80.00 = -580.00, the same as the printed 580.00 with its sign turned. Payments are
    // still shown as a positive 80.00.
    EXPECT_DOUBLE_EQ(ws->difference, 0.0);
    EXPECT_TRUE(banking::finalize_reconciliation(b.db(), *rec->id));
}
