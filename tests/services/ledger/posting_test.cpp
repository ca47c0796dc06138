/*
 * Checks the rules a journal entry must meet before it reaches the books, and what the books hold
 * afterwards. The balance tests call the checker on bare lines. The posting tests build a
 * LedgerCompany, look up account ids by number, post through co.db(), and read results back by SQL
 * or through the account balance. Refusals are compared by their full wording in most places, so a
 * change of message text shows up here. Several tests also confirm that a refused call left
 * balances and row counts as they were. The last test compares two separate companies row by row.
 */
#include <gtest/gtest.h>

#include <thread>

#include "app_error.hpp"
#include "db/connection.hpp"
#include "services/ledger/balance.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/ledger/posting.hpp"
#include "services/ledger/trial_balance.hpp"
#include "support/ledger_company.hpp"
#include "util/money.hpp"

using namespace qv;
using qv::test::entry;
using qv::test::LedgerCompany;
using qv::test::line;

namespace {

// Shared ending of the closed-period refusals. It starts with a space because each test puts its
// own head in front, ending in the document's date, such as "dated Feb 10, 2025".
const std::string kClosedTail =
    " is not allowed. The closed period must keep the figures that were reported and filed. Post a correcting "
    "entry in the current open period instead (or reopen the period first, if that is genuinely what you intend).";

// One set of debit and credit amounts with the expected verdict. An empty credits list is allowed,
// but debits needs at least one amount because the failure label reads its first element.
struct BalanceCase {
    std::vector<double> debits;
    std::vector<double> credits;
    bool posts;
};

}  // namespace

TEST(LedgerBalance, PostsOnlyWhenBalancedToTheCent) {
    // The tolerance is half a cent on the difference of the totals. 100.00 against 99.996 is 0.004
    // apart and posts; against 99.994 it is 0.006 apart and is refused. The 0.1 + 0.2 case is
    // there because that sum is not exactly 0.3 in binary floating point, so a plain equality test
    // would refuse it.
    const BalanceCase cases[] = {
        {{100.00}, {100.00}, true},
        {{100.00}, {33.33, 33.33, 33.34}, true},
        {{0.1, 0.2}, {0.3}, true},
        {{10.00}, {9.99}, false},   // a cent out is out
        {{100.00}, {99.99}, false},
        {{0.01}, {}, false},        // a lone cent never posts
        {{100.00}, {99.996}, true},  // within half a cent
        {{100.00}, {99.994}, false},
    };
    for (const auto& c : cases) {
        std::vector<models::JournalEntryLine> lines;
        for (double d : c.debits) lines.push_back(line(1, d, 0));
        for (double k : c.credits) lines.push_back(line(2, 0, k));
        // A result holding a value means the lines balance; a refusal carries an error instead.
        // That is why has_value() can be compared directly with the expected flag.
        EXPECT_EQ(ledger::check_entry_balance(lines).has_value(), c.posts)
            << c.debits.front();
    }
}

TEST(LedgerBalance, RefusalTextIsOneWording) {
    std::vector<models::JournalEntryLine> lines{line(1, 100.0, 0), line(2, 0, 99.98)};
    auto p = ledger::check_entry_balance(lines);
    ASSERT_FALSE(p);
    // Both totals are printed with two decimals, and the kind of error supplies the "Validation
    // error: " prefix. Tests that read error().message() see the text without that prefix.
    EXPECT_EQ(format_app_error(p.error()),
              "Validation error: Journal entry does not balance: debits total 100.00 and credits total 99.98. Make "
              "the two totals equal.");
}

TEST(LedgerPosting, UpdatesBalancesAndTrialBalanceMatchesLines) {
    LedgerCompany co;
    const auto cash = co.account("1010"), sales = co.account("4000"), rent = co.account("6200");
    // The two entries share the cash account: 500 in, then 120.5 out. Cash therefore ends at 500 -
    // 120.5 = 379.5, which only comes out right if the second posting adds to the stored balance
    // instead of replacing it.
    ASSERT_TRUE(ledger::post_new_journal_entry(co.db(), entry("M-1", "2025-01-10", {line(cash, 500, 0, 1), line(sales, 0, 500, 2)})));
    ASSERT_TRUE(ledger::post_new_journal_entry(co.db(), entry("M-2", "2025-01-20", {line(rent, 120.5, 0, 1), line(cash, 0, 120.5, 2)})));

    // Balances are debits minus credits whatever the normal balance.
    EXPECT_DOUBLE_EQ(co.balance(cash), 379.5);
    EXPECT_DOUBLE_EQ(co.balance(sales), -500.0);
    EXPECT_DOUBLE_EQ(co.balance(rent), 120.5);
    // The stored balance is a running figure kept beside the lines, so it is checked against a
    // fresh sum of the lines for each account used.
    for (auto id : {cash, sales, rent}) EXPECT_DOUBLE_EQ(co.balance(id), co.line_sum(id));

    auto tb = ledger::compute_trial_balance(co.db(), "2025-12-31");
    ASSERT_TRUE(tb) << tb.error().message();
    // Only the three accounts that were posted to appear, in account number order. Debits are
    // 379.5 for cash plus 120.5 for rent, which meets the 500 credit for sales.
    ASSERT_EQ(tb->entries.size(), 3u);
    EXPECT_EQ(tb->entries[0].account_number, "1010");
    EXPECT_DOUBLE_EQ(tb->entries[0].debit_balance, 379.5);
    EXPECT_EQ(tb->entries[1].account_number, "4000");
    // Sales holds -500 as a stored balance but shows as a positive 500 in the credit column, so
    // the sign becomes a choice of column in the report.
    EXPECT_DOUBLE_EQ(tb->entries[1].credit_balance, 500.0);
    EXPECT_DOUBLE_EQ(tb->total_debits, 500.0);
    EXPECT_DOUBLE_EQ(tb->total_credits, 500.0);
    EXPECT_TRUE(tb->is_balanced);

    // As of a date between the two entries only the first counts.
    auto early = ledger::compute_trial_balance(co.db(), "2025-01-15");
    ASSERT_TRUE(early);
    // Rent has no line up to Jan 15, so it drops out of the list, and cash is back at the full
    // 500.
    ASSERT_EQ(early->entries.size(), 2u);
    EXPECT_DOUBLE_EQ(early->entries[0].debit_balance, 500.0);
}

TEST(LedgerPosting, ClosedPeriodRefusesTheClosingDateAndAcceptsTheNextDay) {
    LedgerCompany co;
    const auto cash = co.account("1010"), sales = co.account("4000");
    // The closing date itself belongs to the closed period: Mar 31 is refused below and Apr 1 is
    // the first date that posts.
    co.close_through("2025-03-31");
    auto closed = ledger::post_new_journal_entry(co.db(), entry("C-1", "2025-03-31", {line(cash, 5, 0), line(sales, 0, 5)}));
    ASSERT_FALSE(closed);
    EXPECT_EQ(format_app_error(closed.error()),
              "Validation error: The books are closed through Mar 31, 2025, so a new journal entry dated Mar 31, 2025" +
                  kClosedTail);
    EXPECT_TRUE(ledger::post_new_journal_entry(co.db(), entry("C-2", "2025-04-01", {line(cash, 5, 0), line(sales, 0, 5)})));

    // An empty entry in the closed period gets the period's refusal first.
    auto empty = ledger::post_new_journal_entry(co.db(), entry("C-3", "2025-01-01", {}));
    ASSERT_FALSE(empty);
    EXPECT_NE(empty.error().message().find("closed through"), std::string::npos);

    // The posting path names the document by its source type.
    struct Case {
        std::optional<std::string> type;
        const char* words;
    };
    // These go through post_journal_entry, whose refusal names the document without the word "new"
    // that post_new_journal_entry uses above. A missing type and "adjustment" both read as a
    // journal entry, and the two payment types share one wording.
    for (const Case& c : {Case{std::nullopt, "a journal entry"}, Case{"adjustment", "a journal entry"},
                          Case{"vendor_payment", "a bill payment"}, Case{"bill_payment", "a bill payment"}}) {
        auto e = entry("", "2025-02-01", {line(cash, 1, 0), line(sales, 0, 1)});
        e.source_type = c.type;
        auto r = ledger::post_journal_entry(co.db(), e, {"JE-"});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), "The books are closed through Mar 31, 2025, so " + std::string(c.words) +
                                           " dated Feb 1, 2025" + kClosedTail);
    }
    // C-2 is the one entry that was accepted, so cash holds its 5 and nothing from the six refused
    // attempts.
    EXPECT_DOUBLE_EQ(co.balance(cash), 5.0);
}

TEST(LedgerPosting, FailedPostingLeavesNothingBehind) {
    LedgerCompany co;
    const auto cash = co.account("1010");
    // The entry balances at 10 to 10 and its first account exists, so the refusal has to come from
    // looking up the second account. Cash must still be untouched by then, or be put back.
    auto r = ledger::post_new_journal_entry(co.db(), entry("F-1", "2025-01-01", {line(cash, 10, 0), line(999999, 0, 10)}));
    ASSERT_FALSE(r);
    EXPECT_EQ(format_app_error(r.error()), "Not found: Account 999999 not found");
    EXPECT_DOUBLE_EQ(co.balance(cash), 0.0);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries"), 0);
    // A fault of the file after the first line is written rolls the whole entry back.
    const auto sales = co.account("4000");
    // The trigger fires on line_order 2, which is why the lines below pass their order explicitly.
    // RAISE(ABORT) undoes just the statement that hit it and leaves an open transaction open, so
    // the header row disappears only if the posting code rolls back itself.
    co.exec("CREATE TEMP TRIGGER fail_second_line BEFORE INSERT ON journal_entry_lines WHEN NEW.line_order = 2 "
            "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END");
    auto faulted = ledger::post_new_journal_entry(co.db(), entry("F-2", "2025-01-01", {line(cash, 10, 0, 1), line(sales, 0, 10, 2)}));
    ASSERT_FALSE(faulted);
    EXPECT_EQ(format_app_error(faulted.error()), "Database error: disk trouble");
    EXPECT_DOUBLE_EQ(co.balance(cash), 0.0);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries"), 0);
}

TEST(LedgerPosting, GeneratedNumbersRedrawOnClashUserNumbersDoNot) {
    LedgerCompany co;
    const auto cash = co.account("1010"), sales = co.account("4000");
    ASSERT_TRUE(ledger::post_new_journal_entry(co.db(), entry("JE-TAKEN00", "2025-01-01", {line(cash, 1, 0), line(sales, 0, 1)})));
    // A builder's number that is already in use is replaced by a fresh draw.
    auto gen = ledger::post_journal_entry(co.db(), entry("JE-TAKEN00", "2025-01-02", {line(cash, 2, 0), line(sales, 0, 2)}), {"JE-"});
    ASSERT_TRUE(gen) << gen.error().message();
    const auto number = co.scalar_text("SELECT entry_number FROM journal_entries WHERE id = " + std::to_string(*gen));
    EXPECT_NE(number, "JE-TAKEN00");
    // Eleven characters are the three of "JE-" plus eight upper-case hexadecimal digits. The
    // search for a foreign character starts at index 3 to step over the prefix.
    ASSERT_EQ(number.size(), 11u);
    EXPECT_EQ(number.substr(0, 3), "JE-");
    EXPECT_EQ(number.find_first_not_of("0123456789ABCDEF", 3), std::string::npos);
    // A number the user typed is refused while another entry carries it.
    auto user = ledger::post_new_journal_entry(co.db(), entry("JE-TAKEN00", "2025-01-03", {line(cash, 3, 0), line(sales, 0, 3)}));
    ASSERT_FALSE(user);
    EXPECT_EQ(format_app_error(user.error()), "Validation error: Journal entry number JE-TAKEN00 is already used");
    // The first entry's 1 and the redrawn entry's 2 make 3; the refused entry would have raised it
    // to 6.
    EXPECT_DOUBLE_EQ(co.balance(cash), 3.0);
}

TEST(LedgerPosting, RewriteKeepsIdentityAndMovesBalances) {
    LedgerCompany co;
    const auto cash = co.account("1010"), sales = co.account("4000"), other = co.account("4200");
    auto e = entry("R-1", "2025-01-01", {line(cash, 50, 0, 1), line(sales, 0, 50, 2)});
    e.source_type = "adjustment";
    auto id = ledger::post_new_journal_entry(co.db(), e);
    ASSERT_TRUE(id);
    // The replacement carries a different number and no source type. Neither may reach the stored
    // entry, while the date and the lines must.
    auto changed = entry("ignored", "2025-01-05", {line(cash, 80, 0, 1), line(other, 0, 80, 2)});
    changed.id = *id;
    // A rewrite has to take out the old lines' effect before adding the new: cash goes 50, 0, 80,
    // and not to 130. Sales loses its only line and returns to zero, although the new lines don't
    // mention it.
    ASSERT_TRUE(ledger::rewrite_journal_entry(co.db(), changed));
    EXPECT_DOUBLE_EQ(co.balance(cash), 80.0);
    EXPECT_DOUBLE_EQ(co.balance(sales), 0.0);
    EXPECT_DOUBLE_EQ(co.balance(other), -80.0);
    // SQLite's || gives NULL when any part is NULL, so this one comparison also fails if the
    // rewrite cleared the source type.
    EXPECT_EQ(co.scalar_text("SELECT entry_number || '/' || source_type || '/' || entry_date FROM journal_entries"),
              "R-1/adjustment/2025-01-05");
}

TEST(LedgerPosting, DeleteSourceEntriesBacksOutAndRespectsGuards) {
    LedgerCompany co;
    const auto cash = co.account("1010"), ar = co.account("1100");
    auto e = entry("", "2025-02-10", {line(cash, 75, 0, 1), line(ar, 0, 75, 2)});
    // The source type and id together are the key that delete_source_entries uses to find this
    // entry again; the caller never passes an entry id.
    e.source_type = "payment";
    e.source_id = 7;
    ASSERT_TRUE(ledger::post_journal_entry(co.db(), e, {"JE-"}));

    co.close_through("2025-02-28");
    auto closed = ledger::delete_source_entries(co.db(), "payment", 7);
    ASSERT_FALSE(closed);
    EXPECT_EQ(closed.error().message(), "The books are closed through Feb 28, 2025, so removing a customer payment "
                                        "dated Feb 10, 2025" + kClosedTail);
    // The period is reopened so that the next refusal can come only from the reconciliation guard.
    co.exec("UPDATE company_settings SET period_closed_through = NULL WHERE id = 1");

    // The literal 1s rely on these being the first bank account and the first reconciliation in a
    // new company. Just one line of the entry is marked as cleared, and that is enough to keep the
    // whole entry from being removed.
    co.exec("INSERT INTO bank_accounts (name, ledger_account_id) VALUES ('Main', " + std::to_string(cash) + ");"
            "INSERT INTO bank_reconciliations (bank_account_id, statement_date, statement_ending_balance, status) "
            "VALUES (1, '2025-02-28', 75, 'finalized');"
            "INSERT INTO bank_reconciliation_items (reconciliation_id, journal_entry_line_id) "
            "SELECT 1, MIN(id) FROM journal_entry_lines;");
    auto reconciled = ledger::delete_source_entries(co.db(), "payment", 7);
    ASSERT_FALSE(reconciled);
    EXPECT_EQ(reconciled.error().message(), "This can't be removed: a customer payment cleared the bank in a "
                                            "finalized reconciliation, and removing it would change that reconciliation.");
    EXPECT_EQ(ledger::count_reconciled_lines(co.db(), 1), 1);

    // The cleared item is still in place; only the status changes. A draft reconciliation doesn't
    // hold the entry, so the same call now succeeds and both balances go back to zero.
    co.exec("UPDATE bank_reconciliations SET status = 'draft'");
    ASSERT_TRUE(ledger::delete_source_entries(co.db(), "payment", 7));
    EXPECT_DOUBLE_EQ(co.balance(cash), 0.0);
    EXPECT_DOUBLE_EQ(co.balance(ar), 0.0);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entry_lines"), 0);
    EXPECT_TRUE(ledger::delete_source_entries(co.db(), "payment", 99));  // nothing to remove
}

TEST(LedgerPosting, ParallelPostingsKeepBalancesEqualToTheirLines) {
    LedgerCompany co;
    const auto cash = co.account("1010"), sales = co.account("4000");
    std::vector<std::thread> threads;
    // Four threads post 50 entries each through the same database handle, giving 200 entries and
    // 200 × 0.1 = 20. A balance that was read and written back without protection would lose some
    // of the additions.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&co, cash, sales] {
            for (int i = 0; i < 50; ++i)
                EXPECT_TRUE(ledger::post_journal_entry(
                    co.db(), entry("", "2025-01-01", {line(cash, 0.1, 0), line(sales, 0, 0.1)}), {"JE-"}));
        });
    // Every thread must have finished before the counts are read, and before co goes away, since
    // the lambdas hold a reference to it.
    for (auto& t : threads) t.join();
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries"), 200);
    // 0.1 has no exact binary form, so sums of it are compared within a small tolerance.
    EXPECT_NEAR(co.balance(cash), 20.0, 1e-9);
    EXPECT_NEAR(co.balance(cash), co.line_sum(cash), 1e-9);
    EXPECT_NEAR(co.balance(sales), -20.0, 1e-9);
}

namespace {

// What the books hold after postings, time stamps left out: every line, every
// account's balance and row version, and both ledger-total tables.
std::string posted_books(LedgerCompany& co) {
    std::string out;
    // One guard covers all the queries, so the text describes a single state of the books. It is
    // released on return.
    auto g = db::lock_connection(co.db());
    // Columns that can be NULL go through COALESCE, because a single NULL would turn the whole
    // joined row into NULL and hide its other values. Each query has a fixed order so that equal
    // books give equal text.
    const char* queries[] = {
        "SELECT id || ',' || journal_entry_id || ',' || account_id || ',' || COALESCE(description, '-') || ',' || "
        "debit_amount || ',' || credit_amount || ',' || line_order || ',' || COALESCE(class_id, '-') || ',' || "
        "COALESCE(location_id, '-') || ',' || row_version FROM journal_entry_lines ORDER BY id",
        "SELECT id || ',' || current_balance || ',' || row_version FROM accounts ORDER BY id",
        "SELECT entry_date || ',' || account_id || ',' || debit_cents || ',' || debit_rest || ',' || credit_cents || "
        "',' || credit_rest || ',' || line_count FROM qv_perf_ledger_day_totals ORDER BY 1",
        "SELECT month || ',' || account_id || ',' || debit_cents || ',' || credit_cents || ',' || line_count FROM "
        "qv_perf_ledger_month_totals ORDER BY 1",
    };
    for (const char* q : queries) {
        auto rows = g->query_all(q, [](db::Stmt& s) { return s.get_text(0); });
        // A query that fails adds no rows, and two failures would compare as equal; this check
        // reports them.
        EXPECT_TRUE(rows) << q;
        if (rows)
            for (const auto& r : *rows) out += r + "\n";
        // The divider ends each table's section, so a row can't pass for one of the next table.
        out += "--\n";
    }
    return out;
}

}  // namespace

// Lines are inserted several to a statement and the balances of several
// accounts move in one update; the books come out as one insert and one
// balance update per line, in list order, made them.
TEST(LedgerPosting, LinesInsertedInGroupsStoreWhatOneInsertPerLineStored) {
    for (const std::size_t count : {2u, 3u, 8u, 9u, 17u, 25u}) {
        // Both companies are new for each count, so row ids start alike. Account ids looked up in
        // grouped are also used in single, which works only while the two are set up identically.
        LedgerCompany grouped, single;
        std::vector<models::JournalEntryLine> lines;
        // One account more than once, then up to eleven others (more than
        // one update's worth), then all of them again.
        std::vector<std::int64_t> debit_accounts = {grouped.account("1010"), grouped.account("4000"),
                                                    grouped.account("1010")};
        {
            // The braces end the lock before the posting below begins. Account 2000 is left out of
            // the query because it is kept for the credit line.
            auto g = db::lock_connection(grouped.db());
            auto more = g->query_all("SELECT id FROM accounts WHERE account_number NOT IN ('1010', '4000', '2000') "
                                     "ORDER BY id LIMIT 11",
                                     [](db::Stmt& st) { return st.get_int64(0); });
            ASSERT_TRUE(more && more->size() == 11);
            debit_accounts.insert(debit_accounts.end(), more->begin(), more->end());
        }
        double total = 0;
        const std::size_t debits = count > 1 ? count - 1 : 1;  // and one credit line
        for (std::size_t i = 0; i < debits; ++i) {
            // Tenths, so a balance that sums them is rounded after each line.
            auto l = line(debit_accounts[i % debit_accounts.size()], static_cast<double>(1010 + 10 * i) / 100.0, 0,
                          static_cast<std::int32_t>(i + 1));
            // Descriptions fall on i = 1, 4, 7 and classes on i = 2, 6, 10, so rows with and
            // without these values sit side by side in one group.
            if (i % 3 == 1) l.description = "line " + std::to_string(i);
            if (i % 4 == 2) l.class_id = 1;
            total += l.debit_amount;
            lines.push_back(l);
        }
        // The credit as the posting rounds it, so both books store the same line.
        lines.push_back(line(grouped.account("2000"), 0, round_cents(total),
                             static_cast<std::int32_t>(debits + 1)));
        for (LedgerCompany* co : {&grouped, &single}) co->exec("INSERT INTO classes (id, name) VALUES (1, 'East')");
        ASSERT_TRUE(ledger::post_journal_entry(grouped.db(), entry("G-1", "2025-03-04", lines)));

        // The reference books are written by hand in one transaction, which stays open until the
        // COMMIT below. The lines name entry 1 directly, as this is the first entry in a new
        // company.
        single.exec("BEGIN; INSERT INTO journal_entries (entry_number, entry_date, description, source_type, "
                    "source_id, is_posted, is_adjusting, is_closing) VALUES ('G-1', '2025-03-04', NULL, NULL, NULL, "
                    "1, 0, 0)");
        {
            auto g = db::lock_connection(single.db());
            for (const auto& l : lines) {
                ASSERT_TRUE(g->execute("INSERT INTO journal_entry_lines (journal_entry_id, account_id, description, "
                                       "debit_amount, credit_amount, line_order, class_id, location_id) VALUES "
                                       "(1, ?1, ?2, ?3, ?4, ?5, ?6, NULL)",
                                       l.account_id, l.description, l.debit_amount, l.credit_amount, l.line_order,
                                       l.class_id));
                // Rounding happens after each line, so an account hit twice is rounded and updated
                // twice. posted_books includes the accounts' row_version, so the grouped update
                // must match that count as well as the balance.
                ASSERT_TRUE(g->execute("UPDATE accounts SET current_balance = ROUND(current_balance + ?1, 2), "
                                       "updated_at = datetime('now') WHERE id = ?2",
                                       l.debit_amount - l.credit_amount, l.account_id));
            }
        }
        single.exec("COMMIT");
        EXPECT_EQ(posted_books(grouped), posted_books(single)) << count << " lines";
        // Equal texts alone would also result if both sides had lost the same lines, so the number
        // stored is checked separately.
        EXPECT_EQ(grouped.scalar_int("SELECT COUNT(*) FROM journal_entry_lines"), static_cast<std::int64_t>(lines.size()));
    }
}
