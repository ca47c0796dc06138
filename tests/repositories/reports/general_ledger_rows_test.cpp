// The one pass over a range's lines: every account's lines equal that
// account's own read of them (drafts, entries without lines, lines out of
// line order, a missing class row, NULL amounts and descriptions), it reads
// neither entry nor line rows, and a sink's failure ends it.
#include <gtest/gtest.h>

#include <cstdio>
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
