/*
 * Exercises corrections to posted journal entries: reversal by hand, reversal for a void, and
 * editing in place. Each test posts balanced entries into its own company, may close the books
 * through some date, then calls the service under test. Outcomes are read back from the tables by
 * SQL, so a refusal is judged by its wording and often also by the rows it left unchanged. Closing
 * dates matter to the order of steps: entries are posted first and the period is closed over them
 * afterwards.
 */
#include "services/ledger/journal_edit.hpp"

#include <gtest/gtest.h>

#include <string>

#include "db/connection.hpp"
#include "models/ledger/journal_entry.hpp"
#include "services/ledger/journal_entries.hpp"
#include "services/ledger/posting.hpp"
#include "support/ledger_company.hpp"
#include "util/dates.hpp"

using namespace qv;
using qv::test::entry;
using qv::test::LedgerCompany;
using qv::test::line;

namespace {

// GoogleTest builds a new fixture for each test, so entry ids, closing dates and balances don't
// carry over. The company must stay declared before the three account ids, because members are
// initialized in declaration order and the ids are looked up through it.
class JournalCorrections : public ::testing::Test {
protected:
    LedgerCompany co;
    std::int64_t cash = co.account("1010");
    std::int64_t sales = co.account("4000");
    std::int64_t tax = co.account("2200");

    // Posts a three-line entry that balances: 107.5 debit to cash against 100 to sales and 7.5 to
    // tax. Only the first line gets a description, which lets tests tell a copied line text from a
    // missing one. A failed posting is recorded as a test failure and returns 0, so the caller
    // carries on with an id of 0.
    std::int64_t post(const std::string& number, const std::string& date, std::optional<std::string> type = {},
                      std::optional<std::int64_t> source = {}) {
        auto e = entry(number, date, {line(cash, 107.5, 0, 1), line(sales, 0, 100, 2), line(tax, 0, 7.5, 3)});
        e.lines[0].description = "deposit";
        e.lines[1].class_id = std::nullopt;
        e.source_type = std::move(type);
        e.source_id = source;
        auto id = ledger::post_journal_entry(co.db(), e);
        EXPECT_TRUE(id) << id.error().message();
        return id ? *id : 0;
    }
    std::string text(const std::string& sql) { return co.scalar_text(sql); }
    // The column text goes into the SELECT as it stands, so a caller can join several columns with
    // '|' and compare them at once. In SQLite a NULL operand makes the whole joined text NULL,
    // which is why nullable columns are wrapped in COALESCE.
    std::string of(std::int64_t id, const std::string& columns) {
        return text("SELECT " + columns + " FROM journal_entries WHERE id = " + std::to_string(id));
    }
    // Holds once each entry posted so far has its mirror: 107.5 debit and 107.5 credit on cash
    // cancel, and likewise for sales and tax. It checks the account balance and the sum over lines
    // separately, so the two can't drift apart unnoticed.
    void expect_all_balances_zero() {
        for (auto a : {cash, sales, tax}) {
            EXPECT_DOUBLE_EQ(co.balance(a), 0.0) << a;
            EXPECT_DOUBLE_EQ(co.line_sum(a), 0.0) << a;
        }
    }
};

TEST_F(JournalCorrections, AVoidsReversalWithTheSameSourceIdDoesNotBlockAManualReversal) {
    const auto manual = post("M-1", "2025-05-01");
    // An invoice whose document id equals the manual entry's id, voided: its
    // mirror entry carries that id in source_id.
    const auto invoice = post("INV-1", "2025-05-02", "invoice", manual);
    auto voided = ledger::post_reversing_entry(co.db(), invoice, "2025-05-03", "Void invoice 1");
    ASSERT_TRUE(voided) << voided.error().message();
    // The two links differ on purpose: with the manual entry as 1 and the invoice entry as 2, the
    // mirror reads "1|2". Only the second number says which entry was reversed.
    EXPECT_EQ(of(*voided, "source_id || '|' || reverses_entry_id"), std::to_string(manual) + "|" + std::to_string(invoice));

    // A search for earlier reversals by source_id would find the invoice's mirror here and refuse,
    // so success shows that the check goes by reverses_entry_id.
    auto reversed = ledger::post_manual_reversal(co.db(), manual, "2025-05-04", std::string("typo"));
    ASSERT_TRUE(reversed) << reversed.error().message();
    expect_all_balances_zero();
    auto again = ledger::post_manual_reversal(co.db(), manual, "2025-05-05", std::nullopt);
    ASSERT_FALSE(again);
    EXPECT_EQ(format_app_error(again.error()), "Validation error: This entry has already been reversed.");

    auto g = db::lock_connection(co.db());
    EXPECT_TRUE(*ledger::entry_has_reversal(g.conn(), manual));
    EXPECT_TRUE(*ledger::entry_has_reversal(g.conn(), invoice));
    // The link runs one way: a reversal does not itself count as reversed.
    EXPECT_FALSE(*ledger::entry_has_reversal(g.conn(), *reversed));
}

TEST_F(JournalCorrections, AUserReversalsDateIsCheckedLikeAnyPostingDate) {
    const auto id = post("M-1", "2025-05-01");
    co.close_through("2025-05-31");
    // The dates fail for different reasons. Slashes give the format message, while June 31 and the
    // unpadded "2025-6-1" give the valid-date message. The last is a real date that falls on the
    // closing day, which shows that the closing day itself is closed.
    struct Case {
        const char* date;
        std::string message;
    } cases[] = {
        {"", "Reversal date cannot be empty"},
        {"2025/06/01", "Reversal date must be in YYYY-MM-DD format"},
        {"2025-06-31", "Reversal date must be a valid date in YYYY-MM-DD format"},
        {"2025-6-1", "Reversal date must be a valid date in YYYY-MM-DD format"},
        {"2025-05-31",
         "The books are closed through May 31, 2025, so a reversing entry dated May 31, 2025 is not allowed. The closed "
         "period must keep the figures that were reported and filed. Post a correcting entry in the current open "
         "period instead (or reopen the period first, if that is genuinely what you intend)."},
    };
    for (const auto& c : cases) {
        auto r = ledger::post_manual_reversal(co.db(), id, c.date, std::nullopt);
        ASSERT_FALSE(r) << c.date;
        EXPECT_EQ(r.error().kind(), AppError::Kind::Validation) << c.date;
        EXPECT_EQ(r.error().message(), c.message);
    }
    // The checks before the date come first.
    auto missing = ledger::post_manual_reversal(co.db(), 9999, "bad", std::nullopt);
    // The date "bad" would be refused too, so the not-found message proves that the entry is
    // looked up before its date is checked.
    ASSERT_FALSE(missing);
    EXPECT_EQ(format_app_error(missing.error()), "Not found: Journal entry 9999 not found");
    // Only M-1 is there: none of the refused attempts left a row behind.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries"), 1);

    // June 1 is the first open day after the close. The empty memo counts as none given, so the
    // description is built from the entry's number and date.
    auto ok = ledger::post_manual_reversal(co.db(), id, "2025-06-01", std::string(""));
    ASSERT_TRUE(ok) << ok.error().message();
    EXPECT_EQ(of(*ok, "entry_date || '|' || description"), "2025-06-01|Reversal of M-1 from 2025-05-01");
    // A number the program made is no name: the memo names the entry by its day.
    const auto made = post("JE-MJ4K2L1Q", "2025-06-05");
    auto named = ledger::post_manual_reversal(co.db(), made, "2025-06-06", std::string(""));
    ASSERT_TRUE(named) << named.error().message();
    EXPECT_EQ(of(*named, "description"), "Reversal of the entry from 2025-06-05");
    // Lines keep their own descriptions and are numbered in the original's order.
    EXPECT_EQ(text("SELECT GROUP_CONCAT(line_order || ':' || debit_amount || '/' || credit_amount || ':' || "
                   "COALESCE(description, '-'), ' ') FROM (SELECT * FROM journal_entry_lines WHERE journal_entry_id = " +
                   std::to_string(*ok) + " ORDER BY line_order)"),
              "1:0.0/107.5:deposit 2:100.0/0.0:- 3:7.5/0.0:-");
    expect_all_balances_zero();
}

// A void passes no date of its own. The reversal takes the original's date while that day is open,
// and today's date once it is closed, with the original date then added to the memo.
TEST_F(JournalCorrections, VoidReversalsMirrorTheEntryOnItsDateOrTodayWhenClosed) {
    const auto open = post("B-1", "2025-07-01", "bill", 41);
    auto r = ledger::reverse_posted_entry(co.db(), open, "Void bill 7");
    ASSERT_TRUE(r) << r.error().message();
    // The mirror keeps the bill's source id 41 but has the source type "reversal". The trailing
    // "100" is three flags side by side: posted, not adjusting, not closing.
    EXPECT_EQ(of(*r, "entry_date || '|' || description || '|' || source_type || '|' || source_id || '|' || "
                     "reverses_entry_id || '|' || is_posted || is_adjusting || is_closing"),
              "2025-07-01|Void bill 7|reversal|41|" + std::to_string(open) + "|100");
    // The number is drawn rather than derived from B-1, so only its shape can be checked: "JE-"
    // and eight more characters make 11.
    const auto number = of(*r, "entry_number");
    EXPECT_EQ(number.substr(0, 3), "JE-");
    EXPECT_EQ(number.size(), 11u);
    // Unlike a manual reversal, a void writes its memo on each line, replacing even the first
    // line's own "deposit".
    EXPECT_EQ(text("SELECT GROUP_CONCAT(line_order || ':' || description, ' ') FROM journal_entry_lines WHERE "
                   "journal_entry_id = " + std::to_string(*r)),
              "1:Void bill 7 2:Void bill 7 3:Void bill 7");
    expect_all_balances_zero();

    // Posted without a source id, so the reversal has none to copy and reads "none" below.
    const auto closed = post("B-2", "2025-01-15", "bill");
    co.close_through("2025-03-31");
    auto late = ledger::reverse_posted_entry(co.db(), closed, "Void bill 8");
    ASSERT_TRUE(late) << late.error().message();
    const std::string memo = "Void bill 8 (original dated 2025-01-15, in a closed period)";
    EXPECT_EQ(of(*late, "entry_date || '|' || description || '|' || COALESCE(source_id, 'none')"),
              dates::local_today() + "|" + memo + "|none");
    EXPECT_EQ(text("SELECT COUNT(*) FROM journal_entry_lines WHERE description = '" + memo + "'"), "3");
    expect_all_balances_zero();

    // Asked for a closed date directly, the void's posting refuses it.
    const auto third = post("B-3", "2025-06-01", "bill");
    // The entry's own date, June 1, is open. The refusal therefore comes from the requested March
    // 1, and this call does not fall back to today as the void above did.
    auto refused = ledger::post_reversing_entry(co.db(), third, "2025-03-01", "Void");
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message().find("so reversing an entry dated Mar 1, 2025 is not allowed"), std::string::npos)
        << refused.error().message();
    auto missing = ledger::reverse_posted_entry(co.db(), 9999, "Void");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "Journal entry 9999 not found");
}

// Lines ordered 1 to 3 give 4 as the next place, and an entry without lines starts at 1. The empty
// entry is inserted by SQL because posting requires at least one line.
TEST_F(JournalCorrections, NextLineOrder) {
    const auto id = post("M-1", "2025-05-01");
    co.exec("INSERT INTO journal_entries (entry_number, entry_date) VALUES ('EMPTY', '2025-01-01')");
    auto g = db::lock_connection(co.db());
    EXPECT_EQ(*ledger::next_line_order(g.conn(), id), 4);
    const auto empty = co.scalar_int("SELECT id FROM journal_entries WHERE entry_number = 'EMPTY'");
    EXPECT_EQ(*ledger::next_line_order(g.conn(), empty), 1);
}

TEST_F(JournalCorrections, EditsInAClosedPeriodKeepToTheMemo) {
    const auto id = post("M-1", "2025-03-10");
    co.close_through("2025-03-31");
    // This snapshot is the base for the edits below. An edit sends the whole entry back, so each
    // case copies a loaded entry and changes only the fields it is about.
    auto stored = ledger::load_journal_entry(co.db(), id);
    ASSERT_TRUE(stored);

    // The memo and a line's description stay editable in the closed period.
    auto described = *stored;
    described.lines[1].description = "sales";
    described.description = "memo";
    ASSERT_TRUE(ledger::edit_journal_entry(co.db(), described));
    EXPECT_EQ(text("SELECT COALESCE(class_id, 'none') || ':' || description FROM journal_entry_lines WHERE id = " +
                   std::to_string(*stored->lines[1].id)),
              "none:sales");
    EXPECT_EQ(of(id, "description"), "memo");

    // A new class on a line moves the entry between class reports of a closed
    // day: refused in words, nothing written.
    co.exec("INSERT INTO classes (id, name) VALUES (5, 'East')");
    auto classed = described;
    classed.lines[1].class_id = 5;
    classed.description = "other memo";
    auto k = ledger::edit_journal_entry(co.db(), classed);
    ASSERT_FALSE(k);
    EXPECT_NE(k.error().message().find("changing the class or location of an entry"), std::string::npos)
        << k.error().message();
    EXPECT_EQ(text("SELECT COALESCE(class_id, 'none') FROM journal_entry_lines WHERE id = " +
                   std::to_string(*stored->lines[1].id)),
              "none");
    // The refused edit also carried "other memo", which the closed period would have allowed
    // alone. The old memo still standing shows that an edit is stored whole or not at all.
    EXPECT_EQ(of(id, "description"), "memo");

    // A new line of zero amount changes the posting: refused in the closed period.
    auto extra = *stored;
    // The line has no amount and leaves the totals equal, so the refusal rests on the set of lines
    // having changed, not on any figure.
    extra.lines.push_back(line(cash, 0, 0, 4));
    auto z = ledger::edit_journal_entry(co.db(), extra);
    ASSERT_FALSE(z);
    EXPECT_NE(z.error().message().find("so editing the amounts of an entry dated Mar 10, 2025"), std::string::npos);

    // Moving an open entry into the closed period names the new date.
    co.close_through("2025-02-28");
    // With the close moved back to February 28, the entry's own date of March 10 is open again.
    // Only the new date is closed, which shows that an edit checks the date it moves to as well.
    auto moved = *stored;
    moved.entry_date = "2025-02-01";
    auto m = ledger::edit_journal_entry(co.db(), moved);
    ASSERT_FALSE(m);
    EXPECT_NE(m.error().message().find("so moving an entry dated Feb 1, 2025"), std::string::npos)
        << m.error().message();
    EXPECT_EQ(of(id, "entry_date"), "2025-03-10");
    // Cash still holds the one original posting after one accepted and three refused edits.
    EXPECT_DOUBLE_EQ(co.balance(cash), 107.5);
}

// Every field of a saved manual entry's line that the form shows is stored:
// a class or location alone, or with a description, on lines named by id or
// sent anew; an unknown one is refused in words.
TEST_F(JournalCorrections, AClassOrLocationChangeAloneIsStored) {
    co.exec("INSERT INTO classes (id, name) VALUES (3, 'East'); INSERT INTO locations (id, name) VALUES (4, 'Dock')");
    struct Case {
        const char* what;
        std::optional<std::int64_t> class_id, location_id;
        bool drop_ids;  // the form sends its lines without their ids
        const char* stored;  // "class:location" of line 2 afterwards, or the refusal's words
        bool refused;
    };
    const Case cases[] = {
        {"class East", 3, std::nullopt, false, "3:none", false},
        {"location Dock", std::nullopt, 4, false, "none:4", false},
        {"both", 3, 4, false, "3:4", false},
        {"both, lines sent anew", 3, 4, true, "3:4", false},
        {"unknown class", 99, std::nullopt, false, "Class 99 not found", true},
        {"unknown location", std::nullopt, 98, false, "Location 98 not found", true},
    };
    int n = 0;
    // Each case posts its own entry, C-1 to C-6, so a class or location stored by one case can't
    // make a later one pass.
    for (const Case& c : cases) {
        const auto id = post("C-" + std::to_string(++n), "2025-06-10");
        auto stored = ledger::load_journal_entry(co.db(), id);
        ASSERT_TRUE(stored) << c.what;
        auto wanted = *stored;
        wanted.lines[1].class_id = c.class_id;
        wanted.lines[1].location_id = c.location_id;
        if (c.drop_ids)
            for (auto& l : wanted.lines) l.id.reset();
        auto r = ledger::edit_journal_entry(co.db(), wanted);
        // The sales line is found by its account, not by the id loaded earlier, since lines sent
        // without ids need not keep their old ones.
        const std::string line2 =
            "SELECT COALESCE(class_id, 'none') || ':' || COALESCE(location_id, 'none') FROM journal_entry_lines "
            "WHERE journal_entry_id = " + std::to_string(id) + " AND account_id = " + std::to_string(sales);
        if (c.refused) {
            ASSERT_FALSE(r) << c.what;
            EXPECT_NE(r.error().message().find(c.stored), std::string::npos) << c.what << ": " << r.error().message();
            EXPECT_EQ(text(line2), "none:none") << c.what;
        } else {
            ASSERT_TRUE(r) << c.what << ": " << r.error().message();
            EXPECT_EQ(text(line2), c.stored) << c.what;
        }
        // Three lines must remain even when they were sent without ids: the new set replaces the
        // old one instead of being added to it.
        EXPECT_EQ(text("SELECT COUNT(*) FROM journal_entry_lines WHERE journal_entry_id = " + std::to_string(id)), "3")
            << c.what;
    }
    // Refused cases count too, since their entries were posted before the edit: six entries of
    // 107.5 make 645.
    EXPECT_DOUBLE_EQ(co.balance(cash), 107.5 * n);
}

}  // namespace
