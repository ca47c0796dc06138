// The one pass over a range's lines: every account's lines equal that
// account's own read of them (drafts, entries without lines, lines out of
// line order, a missing class row, NULL amounts and descriptions), whether
// its entries' ids lie apart or close together (read in runs of ids), it
// reads neither entry nor line rows, and a sink's failure ends it.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "db/connection.hpp"
#include "repositories/reports/general_ledger_rows.hpp"
#include "support/statement_books.hpp"
#include "support/statement_plans.hpp"

using namespace qv;

namespace {

std::string rows_text(const std::vector<repo::GeneralLedgerLineRow>& rows) {
    std::string out;
    for (const auto& l : rows) {
        char amounts[64];
        std::snprintf(amounts, sizeof amounts, " %a %a ", l.debit, l.credit);
        out += std::to_string(l.entry_id) + " " + l.entry_date + " " + l.entry_number + " [" + l.description + "]" +
               amounts + l.source_type.value_or("-") + " " + std::to_string(l.source_id.value_or(-1)) + " " +
               l.class_name.value_or("-") + " " + std::to_string(l.reverses_entry_id.value_or(-1)) + "\n";
    }
    return out;
}

// A month with what the pass must step over or carry through.
void month_books(test::StatementBooks& books) {
    books.exec("INSERT INTO classes (id, name) VALUES (1, 'Field'), (2, 'Shop')");
    const auto a = books.post("2024-03-05", {{"1010", 100, 0, std::nullopt, 1}, {"4000", 0, 100, std::nullopt, 2}});
    books.post("2024-03-05", {{"1010", 7, 0}, {"4000", 0, 7}}, {.posted = false});  // a draft between
    books.post("2024-03-05", {});                                                     // no lines
    books.exec("PRAGMA foreign_keys = OFF");  // a class row gone (a file written without the checks)
    const auto d = books.post("2024-03-05", {{"6200", 30, 0, std::nullopt, 9}, {"1010", 0, 30}},
                              {.source_type = "bill", .source_id = 44, .description = "Rent"});
    books.exec("PRAGMA foreign_keys = ON");
    books.exec("UPDATE journal_entry_lines SET debit_amount = NULL WHERE journal_entry_id = " + std::to_string(d) +
               " AND account_id = " + std::to_string(books.account("1010")));
    // Later id, earlier date; lines stored against their line order.
    const auto e = books.post("2024-03-04", {{"4000", 0, 55}, {"1010", 55, 0}});
    books.exec("UPDATE journal_entry_lines SET line_order = 9 - line_order WHERE journal_entry_id = " +
               std::to_string(e));
    books.post("2024-03-20", {{"1010", 0, 100}, {"4000", 100, 0}},
               {.source_type = "reversal", .reverses = a, .description = "Undo"});
    books.post("2024-02-29", {{"1010", 1, 0}, {"4000", 0, 1}});
    books.post("2024-04-01", {{"1010", 2, 0}, {"4000", 0, 2}});
}

// A month of many entries posted in date order, so that their ids stand
// close together: drafts and entries of other months among them, a block of
// other months' entries splitting them in two runs of ids, classes with and
// without a row, lines stored against their line order, a NULL amount.
void busy_month_books(test::StatementBooks& books) {
    books.exec("INSERT INTO classes (id, name) VALUES (1, 'Field')");
    books.exec("PRAGMA foreign_keys = OFF");
    for (int i = 0; i < 48; ++i) {
        if (i == 24)
            for (int k = 0; k < 12; ++k) books.post("2024-04-0" + std::to_string(1 + k % 9), {{"1010", 3, 0}, {"4000", 0, 3}});
        char date[16];
        std::snprintf(date, sizeof date, "2024-03-%02d", 1 + i % 28);
        const std::optional<std::int64_t> cls = i % 3 == 0 ? std::nullopt : std::optional<std::int64_t>(i % 3 == 1 ? 1 : 9);
        const double amount = 10 + i;
        const auto id = books.post(date, {{"1010", amount, 0, std::nullopt, cls}, {"6200", 1, 0}, {"4000", 0, amount + 1}},
                                   {.source_type = i % 4 ? std::optional<std::string>("invoice") : std::nullopt,
                                    .source_id = i, .description = "entry " + std::to_string(i)});
        if (i % 5 == 0) books.post(date, {{"1010", 7, 0}, {"4000", 0, 7}}, {.posted = false});
        if (i % 7 == 0) books.post("2024-02-1" + std::to_string(i % 9), {{"6200", 2, 0}, {"4000", 0, 2}});
        if (i == 9)
            books.exec("UPDATE journal_entry_lines SET line_order = 9 - line_order WHERE journal_entry_id = " +
                       std::to_string(id));
        if (i == 17)
            books.exec("UPDATE journal_entry_lines SET debit_amount = NULL WHERE journal_entry_id = " +
                       std::to_string(id) + " AND account_id = " + std::to_string(books.account("6200")));
    }
    books.exec("PRAGMA foreign_keys = ON");
}

void expect_range_read_equals_own_reads(test::StatementBooks& books, const char* from, const char* to) {
    auto g = db::lock_connection(books.db());
    auto got = repo::read_general_ledger_range_lines(g.conn(), from, to);
    ASSERT_TRUE(got) << got.error().message();
    std::size_t accounts_with_lines = 0;
    for (const char* number : {"1010", "4000", "6200"}) {
        const auto account = books.account(number);
        auto own = repo::read_general_ledger_lines(g.conn(), account, from, to, 0, std::nullopt);
        ASSERT_TRUE(own);
        const auto it = got->find(account);
        EXPECT_EQ(it == got->end() ? "" : rows_text(it->second), rows_text(*own))
            << from << ".." << to << " account " << number;
        if (!own->empty()) ++accounts_with_lines;
    }
    EXPECT_EQ(got->size(), accounts_with_lines) << from << ".." << to;
}

TEST(GeneralLedgerRows, RangeReadGivesEachAccountItsOwnLines) {
    test::StatementBooks books;
    month_books(books);
    auto g = db::lock_connection(books.db());
    const std::pair<const char*, const char*> ranges[] = {
        {"2024-03-01", "2024-03-31"}, {"2024-03-05", "2024-03-05"}, {"2024-01-01", "2024-12-31"},
        {"2024-05-01", "2024-05-31"}, {"2024-03-31", "2024-03-01"},
    };
    for (const auto& [from, to] : ranges) {
        auto got = repo::read_general_ledger_range_lines(g.conn(), from, to);
        ASSERT_TRUE(got) << got.error().message();
        std::size_t accounts_with_lines = 0;
        for (const char* number : {"1010", "4000", "6200"}) {
            const auto account = books.account(number);
            auto own = repo::read_general_ledger_lines(g.conn(), account, from, to, 0, std::nullopt);
            ASSERT_TRUE(own);
            const auto it = got->find(account);
            EXPECT_EQ(it == got->end() ? "" : rows_text(it->second), rows_text(*own))
                << from << ".." << to << " account " << number;
            if (!own->empty()) ++accounts_with_lines;
        }
        EXPECT_EQ(got->size(), accounts_with_lines) << from << ".." << to;
    }
}

TEST(GeneralLedgerRows, RangeReadTakesNoEntryOrLineRow) {
    test::StatementBooks books;
    month_books(books);
    for (const char* statistics : {"without statistics", "with statistics"}) {
        if (std::string(statistics) == "with statistics") books.exec("ANALYZE");
        auto g = db::lock_connection(books.db());
        auto ran = test::statements_run(g.conn(), [&] {
            ASSERT_TRUE(repo::read_general_ledger_range(g.conn(), "2024-03-01", "2024-03-31",
                                                        [](const repo::GeneralLedgerRangeLine&) -> Result<void> {
                                                            return {};
                                                        }));
        });
        ASSERT_EQ(ran.size(), 2u) << statistics;
        const std::string entries = test::statement_plan(g.conn(), ran[0]);
        const std::string lines = test::statement_plan(g.conn(), ran[1]);
        EXPECT_NE(entries.find("COVERING INDEX qv_perf_journal_entries_posted_heads"), std::string::npos)
            << statistics << ":\n" << entries;
        EXPECT_NE(lines.find("COVERING INDEX qv_perf_journal_entries_posted_heads"), std::string::npos)
            << statistics << ":\n" << lines;
        EXPECT_NE(lines.find("COVERING INDEX qv_perf_journal_lines_entry_order_class"), std::string::npos)
            << statistics << ":\n" << lines;
        for (const std::string* plan : {&entries, &lines})
            EXPECT_EQ(plan->find("TEMP B-TREE"), std::string::npos) << statistics << ":\n" << *plan;
    }
}

// A range whose entries' ids stand close together is read in runs of ids:
// the same lines as each account's own read, and still no entry or line row
// and no sort: the entries from their date index, then one walk of the line
// index over each run.
TEST(GeneralLedgerRows, RangeOfNeighbouringEntriesIsReadInRunsOfIds) {
    test::StatementBooks books;
    busy_month_books(books);
    const std::pair<const char*, const char*> ranges[] = {
        {"2024-03-01", "2024-03-31"}, {"2024-03-05", "2024-03-20"}, {"2024-02-01", "2024-04-30"},
        {"2024-01-01", "2024-12-31"}, {"2024-03-09", "2024-03-09"},
    };
    for (const auto& [from, to] : ranges) expect_range_read_equals_own_reads(books, from, to);
    for (const char* statistics : {"without statistics", "with statistics"}) {
        if (std::string(statistics) == "with statistics") books.exec("ANALYZE");
        auto g = db::lock_connection(books.db());
        auto ran = test::statements_run(g.conn(), [&] {
            ASSERT_TRUE(repo::read_general_ledger_range(g.conn(), "2024-03-01", "2024-03-31",
                                                        [](const repo::GeneralLedgerRangeLine&) -> Result<void> {
                                                            return {};
                                                        }));
        });
        ASSERT_EQ(ran.size(), 3u) << statistics;  // the entries, then the two runs
        EXPECT_EQ(ran[1], ran[2]) << statistics;
        const std::string entries = test::statement_plan(g.conn(), ran[0]);
        const std::string lines = test::statement_plan(g.conn(), ran[1]);
        EXPECT_NE(entries.find("COVERING INDEX qv_perf_journal_entries_posted_heads"), std::string::npos)
            << statistics << ":\n" << entries;
        EXPECT_NE(lines.find("COVERING INDEX qv_perf_journal_lines_entry_order_class"), std::string::npos)
            << statistics << ":\n" << lines;
        EXPECT_EQ(lines.find("journal_entries"), std::string::npos) << statistics << ":\n" << lines;
        for (const std::string* plan : {&entries, &lines})
            EXPECT_EQ(plan->find("TEMP B-TREE"), std::string::npos) << statistics << ":\n" << *plan;
    }
}

TEST(GeneralLedgerRows, ASinksFailureEndsTheRangeRead) {
    test::StatementBooks books;
    month_books(books);
    auto g = db::lock_connection(books.db());
    int taken = 0;
    auto read = repo::read_general_ledger_range(g.conn(), "2024-03-01", "2024-03-31",
                                                [&](const repo::GeneralLedgerRangeLine&) -> Result<void> {
                                                    if (++taken == 2) return fail(AppError::validation("stop here"));
                                                    return {};
                                                });
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message(), "stop here");
    EXPECT_EQ(taken, 2);
}

}  // namespace
