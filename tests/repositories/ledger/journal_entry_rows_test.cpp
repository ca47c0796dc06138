// Journal entry, line, trial balance and source line rows, read from a real
// company file.
#include <gtest/gtest.h>

#include <cmath>

#include "app_error.hpp"
#include "repositories/ledger/journal_entry_rows.hpp"
#include "support/company_file.hpp"

namespace qv::repo {
namespace {

// Two entries with lines on Cash (id 1) and Sales Revenue ('4000').
void two_entries(test::CompanyFile& file) {
    // Entry 1's lines are inserted with line_order 1 before line_order 0, so reading them back in
    // insertion order gives the wrong result. JE-2 and JE-3 share a date to exercise the
    // tie-break, and JE-3 has no lines at all. JE-2 stores is_posted as 2, a non-zero value that
    // is still not the posted value 1.
    file.exec(R"sql(
        INSERT INTO classes (id, name) VALUES (1, 'Retail');
        INSERT INTO journal_entries (id, entry_number, entry_date, description, source_type, source_id, is_posted,
                                     is_adjusting, is_closing)
            VALUES (1, 'JE-1', '2026-01-05', 'First', 'manual', NULL, 1, 0, 0),
                   (2, 'JE-2', '2026-02-01', NULL, 'invoice', 7, 2, 1, 0),
                   (3, 'JE-3', '2026-02-01', 'Same day', NULL, NULL, 0, 0, 1);
        INSERT INTO journal_entry_lines (journal_entry_id, account_id, description, debit_amount, credit_amount,
                                         line_order, class_id)
            VALUES (1, (SELECT id FROM accounts WHERE account_number = '4000'), 'second', 0, 100, 1, NULL),
                   (1, 1, 'first', 100, 0, 0, 1),
                   (2, 1, NULL, 25.5, 0, 0, NULL),
                   (2, (SELECT id FROM accounts WHERE account_number = '4000'), NULL, 0, 25.5, 1, NULL);
    )sql");
}

// Passing {} as the filter lists posted and unposted entries alike. The expected order is JE-3,
// JE-2, JE-1: the two entries of 2026-02-01 come before the one of 2026-01-05.
TEST(JournalEntryRows, ListOrdersNewestFirstAndAttachesOrderedLines) {
    test::CompanyFile file;
    two_entries(file);
    auto all = fetch_journal_entries(file.conn(), {});
    ASSERT_TRUE(all.has_value()) << format_app_error(all.error());
    ASSERT_EQ(all->size(), 3u);
    EXPECT_EQ((*all)[0].entry_number, "JE-3");  // same date: higher id first
    EXPECT_EQ((*all)[1].entry_number, "JE-2");
    const models::JournalEntry& first = (*all)[2];
    EXPECT_EQ(first.id, 1);
    EXPECT_EQ(first.description, "First");
    EXPECT_EQ(first.source_type, "manual");
    EXPECT_FALSE(first.source_id.has_value());
    EXPECT_TRUE(first.is_posted);
    ASSERT_EQ(first.lines.size(), 2u);
    // This line was inserted second but has line_order 0, so it must come first. Its account
    // number and name are not stored in the line row; they come from the joined account.
    EXPECT_EQ(first.lines[0].description, "first");
    EXPECT_EQ(first.lines[0].account_number, "1000");
    EXPECT_EQ(first.lines[0].account_name, "Cash");  // the joined account's `name`
    EXPECT_EQ(first.lines[0].class_id, 1);
    EXPECT_EQ(first.lines[0].journal_entry_id, 1);
    EXPECT_EQ(first.lines[1].account_number, "4000");
    EXPECT_EQ(first.lines[1].credit_amount, 100.0);
    EXPECT_FALSE(first.lines[1].class_id.has_value());

    const models::JournalEntry& two = (*all)[1];
    EXPECT_FALSE(two.is_posted);  // 2 is not 1
    EXPECT_TRUE(two.is_adjusting);
    EXPECT_EQ(two.source_id, 7);
    EXPECT_TRUE((*all)[0].is_closing);
    // An entry without lines stays in the list with an empty vector, so attaching lines must not
    // drop entries that have none.
    EXPECT_TRUE((*all)[0].lines.empty());
}

// Each step resets or rebuilds the filter, so a condition left from an earlier step cannot hide a
// wrong result in a later one.
TEST(JournalEntryRows, FilterAndPaging) {
    test::CompanyFile file;
    two_entries(file);
    models::JournalEntryFilter f;
    // The lower bound is inclusive: JE-2 and JE-3 are dated exactly 2026-02-01 and both are
    // returned.
    f.date_from = "2026-02-01";
    auto from = fetch_journal_entries(file.conn(), f);
    ASSERT_TRUE(from.has_value());
    EXPECT_EQ(from->size(), 2u);

    f = {};
    f.is_posted = true;
    // JE-1 came from 'manual', so applying this source type along with is_posted would leave an
    // empty list instead of JE-1.
    f.source_type = "invoice";  // read, not applied
    auto posted = fetch_journal_entries(file.conn(), f);
    ASSERT_TRUE(posted.has_value());
    ASSERT_EQ(posted->size(), 1u);
    EXPECT_EQ(posted->front().entry_number, "JE-1");

    f = {};
    f.date_to = "2026-01-31";
    // A filter value of false is a condition of its own, not the same as leaving is_posted unset.
    // The date bound leaves JE-1 alone, which is posted, so nothing remains.
    f.is_posted = false;
    EXPECT_TRUE(fetch_journal_entries(file.conn(), f)->empty());

    struct Page {
        std::optional<int> page, per_page;
        std::vector<std::string> numbers;
    };
    // The pages cut the order JE-3, JE-2, JE-1. Page 2 at 2 a page skips two rows and leaves JE-1.
    // Page 3 at the default of 50 skips 100 rows, and a page past the end is an empty list, not an
    // error.
    const Page pages[] = {
        {std::nullopt, 0, {"JE-3"}},          // per_page below 1 counts as 1
        {2, 2, {"JE-1"}},
        {0, 2, {"JE-3", "JE-2"}},             // page below 2 is the first page
        {3, std::nullopt, {}},                // 50 a page
        {1, std::nullopt, {"JE-3", "JE-2", "JE-1"}},
    };
    for (const Page& p : pages) {
        models::JournalEntryFilter pf;
        pf.page = p.page;
        pf.per_page = p.per_page;
        auto got = fetch_journal_entries(file.conn(), pf);
        ASSERT_TRUE(got.has_value());
        std::vector<std::string> numbers;
        for (const auto& e : *got) numbers.push_back(e.entry_number);
        EXPECT_EQ(numbers, p.numbers);
    }
}

// A class or location of the wrong storage type reads as absent, while a wrong type in the amount,
// order and flag columns below fails the read. The optional links can be lost without changing
// what the entry says in money.
TEST(JournalEntryRows, LenientClassAndLocationButStrictEverythingElse) {
    test::CompanyFile file;
    two_entries(file);
    file.exec_unchecked("UPDATE journal_entry_lines SET class_id = 'retail', location_id = 2.5 WHERE journal_entry_id = 2");
    auto lines = load_journal_entry_lines(file.conn(), 2);
    ASSERT_TRUE(lines.has_value()) << format_app_error(lines.error());
    ASSERT_EQ(lines->size(), 2u);
    EXPECT_FALSE((*lines)[0].class_id.has_value());
    EXPECT_FALSE((*lines)[0].location_id.has_value());

    struct Case {
        const char* update;
        const char* message;
    };
    // The index in each message is the column's zero-based position in the query, so adding or
    // moving a selected column changes these texts. The last case damages entry 3 alone, yet the
    // whole list fails: a bad row is not skipped.
    const Case cases[] = {
        {"UPDATE journal_entry_lines SET line_order = 'first' WHERE journal_entry_id = 1",
         "Database error: Invalid column type Text at index: 6, name: line_order"},
        {"UPDATE journal_entry_lines SET debit_amount = NULL WHERE journal_entry_id = 1",
         "Database error: Invalid column type Null at index: 4, name: debit_amount"},
        {"UPDATE journal_entries SET is_posted = NULL WHERE id = 1",
         "Database error: Invalid column type Null at index: 6, name: is_posted"},
        {"UPDATE journal_entries SET is_closing = NULL WHERE id = 3",
         "Database error: Invalid column type Null at index: 8, name: is_closing"},
    };
    for (const Case& c : cases) {
        // Each case gets its own file, because damage left by an earlier case could be reported
        // first and hide the column under test.
        test::CompanyFile f2;
        two_entries(f2);
        f2.exec(c.update);
        auto list = fetch_journal_entries(f2.conn(), {});
        ASSERT_FALSE(list.has_value()) << c.update;
        EXPECT_EQ(format_app_error(list.error()), c.message);
    }
}

// The result has two layers: the outer one says whether the read worked, the inner optional
// whether the entry exists. An unknown id is therefore a successful read with nothing in it, and
// callers must check both before using the entry.
TEST(JournalEntryRows, FindEntryWithLinesOrNothing) {
    test::CompanyFile file;
    two_entries(file);
    auto one = find_journal_entry(file.conn(), 2);
    ASSERT_TRUE(one.has_value());
    ASSERT_TRUE(one->has_value());
    EXPECT_EQ((*one)->lines.size(), 2u);
    auto none = find_journal_entry(file.conn(), 99);
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->has_value());

    // A file that cannot be read properly must come back as an error of its own kind, never as the
    // empty optional that means "no such entry".
    auto damaged = file.damaged_copy();
    auto broken = find_journal_entry(*damaged, 2);
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(broken.error().kind(), AppError::Kind::DamagedFile);
}

// Account types 1 and 10 stand on opposite normal sides. A net amount against the normal side
// moves to the other column as a positive number: 9902 has 100 debit and 40 credit, so it shows 60
// in debit, and 9903 with 40 and 100 shows 60 in credit. Account 9901 spreads its 100 and 40 over
// two lines, so lines must be summed before the sides are compared.
TEST(JournalEntryRows, TrialBalanceSidesFollowTheNormalBalance) {
    test::CompanyFile file;
    file.exec(R"sql(
        INSERT INTO account_types (id, name, category, normal_balance) VALUES (90, 'Odd', 'asset', 'Debit');
        INSERT INTO accounts (id, account_number, name, account_type_id) VALUES
            (901, '9901', 'Debit 100/40', 1), (902, '9902', 'Credit 100/40', 10), (903, '9903', 'Debit 40/100', 1),
            (904, '9904', 'Credit 40/100', 10), (905, '9905', 'Even', 1), (906, '9906', 'Capital D 40/40', 90),
            (907, '9907', 'Later only', 1);
        INSERT INTO journal_entries (id, entry_number, entry_date, is_posted) VALUES (1, 'T-1', '2026-03-01', 1),
            (2, 'T-2', '2026-04-01', 1);
        INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) VALUES
            (1, 901, 100, 0), (1, 901, 0, 40), (1, 902, 100, 40), (1, 903, 40, 100), (1, 904, 40, 100),
            (1, 905, 30, 30), (1, 906, 40, 40), (2, 907, 10, 0);
    )sql");
    // The cut-off leaves out T-2 of 2026-04-01, and with it 9907, whose only line is there.
    // Account 9905 nets to 30 - 30 = 0 and still gets a row, because it has lines within the
    // period.
    auto rows = trial_balance_rows(file.conn(), "2026-03-31");
    ASSERT_TRUE(rows.has_value()) << format_app_error(rows.error());
    struct Want {
        const char* number;
        double debit, credit;
    };
    const Want want[] = {{"9901", 60, 0}, {"9902", 60, 0}, {"9903", 0, 60}, {"9904", 0, 60},
                         {"9905", 0, 0},  {"9906", 0, 0}};
    // The exact count also proves that accounts without lines in the period produce no rows. It
    // must hold before the loop, which indexes want by the row number.
    ASSERT_EQ(rows->size(), std::size(want));
    for (std::size_t i = 0; i < rows->size(); ++i) {
        EXPECT_EQ((*rows)[i].account_number, want[i].number);
        EXPECT_EQ((*rows)[i].debit_balance, want[i].debit) << want[i].number;
        EXPECT_EQ((*rows)[i].credit_balance, want[i].credit) << want[i].number;
    }
    EXPECT_EQ((*rows)[0].account_name, "Debit 100/40");
    // "Debit" is not "debit": a zero difference goes to the credit side, as 0 (not -0).
    EXPECT_FALSE(std::signbit((*rows)[5].credit_balance));

    // Type 77 has no row, so the account arrives with a NULL normal_balance. The report fails as a
    // whole; leaving the account out would give a balance that silently misses its 60.
    file.exec_unchecked("UPDATE accounts SET account_type_id = 77 WHERE id = 901");
    auto orphan = trial_balance_rows(file.conn(), "2026-03-31");
    ASSERT_FALSE(orphan.has_value());
    EXPECT_EQ(format_app_error(orphan.error()),
              "Database error: Invalid column type Null at index: 2, name: normal_balance");
}

TEST(JournalEntryRows, SmallTupleReaders) {
    test::CompanyFile file;
    two_entries(file);
    // JE-2 (is_posted 2) is a draft: its lines are in no balance, so none to take away.
    auto draft = source_line_amounts(file.conn(), "invoice", 7);
    ASSERT_TRUE(draft.has_value());
    EXPECT_TRUE(draft->empty());
    // Only the posted flag changes between the two calls, so the lines that now appear depend on
    // is_posted being exactly 1.
    file.exec("UPDATE journal_entries SET is_posted = 1 WHERE id = 2");
    auto lines = source_line_amounts(file.conn(), "invoice", 7);
    ASSERT_TRUE(lines.has_value());
    ASSERT_EQ(lines->size(), 2u);
    EXPECT_EQ((*lines)[0].account_id, 1);
    EXPECT_EQ((*lines)[0].debit_amount, 25.5);
    EXPECT_EQ((*lines)[1].credit_amount, 25.5);
    // A source with no entry gives an empty list, the same answer as a draft; it is not an error.
    EXPECT_TRUE(source_line_amounts(file.conn(), "invoice", 8)->empty());

    // The reader takes its columns by position, so a query using it must select two ids, a text
    // and an amount in that order. The integer 12 is accepted as the amount 12.0.
    auto pair = file.conn().query_row("SELECT 4, 9, 'INV-1', 12", read_id_pair_amount_row);
    ASSERT_TRUE(pair.has_value());
    EXPECT_EQ(*pair, (IdPairAmount{4, 9, "INV-1", 12.0}));
    // The message is compared before format_app_error adds its "Database error: " prefix. The
    // column is called NULL because SQLite names an unaliased expression after its own text.
    auto bad = file.conn().query_row("SELECT 4, 9, NULL, 12", read_id_pair_amount_row);
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().message, "Invalid column type Null at index: 2, name: NULL");
}

}  // namespace
}  // namespace qv::repo
