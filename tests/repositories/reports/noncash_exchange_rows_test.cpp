// The noncash exchanges read from the period's entries: on random books
// (entries of investing, financing and other accounts over several years,
// some of them drafts, some with no description, a period's edges on the
// days of entries) every period's rows are those the earlier read over the
// financing accounts' whole history gave; and the read starts from the
// period's entries (by the kept list, or without it by the posted entries'
// date index), not from the accounts' lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "db/connection.hpp"
#include "repositories/reports/noncash_exchange_rows.hpp"
#include "util/money.hpp"
#include "support/noncash_exchanges_walk.hpp"
#include "support/statement_books.hpp"
#include "support/statement_plans.hpp"

namespace qv::repo {
namespace {

// Entries over 2023-2025: mostly among investing and financing accounts (so
// that many qualify), some touching cash or income, a few drafts.
void random_books(test::StatementBooks& books, unsigned seed) {
    std::mt19937 rng(seed);
    const char* const kept[] = {"1500", "1510", "2500", "3000", "3100", "3200"};
    const char* const other[] = {"1010", "1100", "4000", "6300", "2000"};
    for (int e = 0; e < 240; ++e) {
        const int n = 2 + static_cast<int>(rng() % 3);
        std::vector<test::BookLine> lines;
        double total = 0;
        for (int l = 0; l < n - 1; ++l) {
            const double amount = static_cast<double>(1 + rng() % 90000) / 100.0;
            const bool out = rng() % 6 == 0;
            lines.push_back({out ? other[rng() % 5] : kept[rng() % 6], amount, 0});
            total += amount;
        }
        lines.push_back({rng() % 6 == 0 ? other[rng() % 5] : kept[rng() % 6], 0, total});
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2023 + static_cast<int>(rng() % 3),
                      1 + static_cast<int>(rng() % 12), 1 + static_cast<int>(rng() % 28));
        test::EntryFlags f;
        f.posted = rng() % 10 != 0;
        if (rng() % 3 == 0) f.description = "Exchange " + std::to_string(e);
        books.post(date, lines, f);
    }
}

using Row = std::tuple<std::int64_t, std::string, std::string, std::int64_t, std::int64_t>;

// Each exchange's value and per-type cents, flattened.
std::vector<Row> read_rows(db::Connection& conn, const std::string& from, const std::string& through) {
    auto r = read_noncash_exchanges(conn, from, through);
    EXPECT_TRUE(r) << (r ? "" : r.error().message());
    std::vector<Row> out;
    for (const auto& e : r ? *r : std::vector<NoncashExchange>{}) {
        out.emplace_back(e.entry_id, e.entry_number, e.description, -1, e.value_cents);
        for (const auto& [type, cents] : e.cents_by_type) out.emplace_back(e.entry_id, "", "", type, cents);
    }
    return out;
}

// The same from the earlier read's rows, put together as the read does.
std::vector<Row> walk_rows(db::Connection& conn, const std::string& from, const std::string& through) {
    struct Line {
        std::int64_t id, type;
        std::string number, description;
        double debit, credit;
    };
    auto lines = conn.query_all(
        test::kNoncashExchangesWalkSql,
        [](db::Stmt& s) {
            return Line{s.get_int64(0), s.get_int64(3), s.get_text(1), s.get_text(2), s.get_double(4), s.get_double(5)};
        },
        from, through);
    EXPECT_TRUE(lines);
    std::vector<NoncashExchange> ex;
    for (const auto& l : lines ? *lines : std::vector<Line>{}) {
        if (ex.empty() || ex.back().entry_id != l.id) ex.push_back(NoncashExchange{l.id, l.number, l.description, 0, {}});
        ex.back().value_cents += to_cents(l.debit);
        ex.back().cents_by_type[l.type] += to_cents(l.debit) - to_cents(l.credit);
    }
    std::vector<Row> out;
    for (const auto& e : ex) {
        out.emplace_back(e.entry_id, e.entry_number, e.description, -1, e.value_cents);
        for (const auto& [type, cents] : e.cents_by_type) out.emplace_back(e.entry_id, "", "", type, cents);
    }
    return out;
}

TEST(NoncashExchangeRows, RandomBooksReadAsTheEarlierWalkDid) {
    const std::pair<const char*, const char*> periods[] = {
        {"2024-01-01", "2024-12-31"}, {"2023-01-01", "2025-12-31"}, {"2024-03-01", "2024-03-31"},
        {"2025-06-15", "2025-06-15"}, {"2024-07-01", "2024-06-30"}, {"2026-01-01", "2026-12-31"},
    };
    std::size_t exchanges = 0;
    for (unsigned seed = 1; seed <= 3; ++seed) {
        test::StatementBooks books;
        random_books(books, seed);
        auto g = db::lock_connection(books.db());
        for (const auto& [from, through] : periods) {
            const auto want = walk_rows(g.conn(), from, through);
            EXPECT_EQ(read_rows(g.conn(), from, through), want) << "seed " << seed << ", " << from << " .. " << through;
            exchanges += want.size();
        }
    }
    EXPECT_GT(exchanges, 100u);  // the books hold many exchanges, not only empty periods
}

TEST(NoncashExchangeRows, StartsFromThePeriodsEntries) {
    // With the kept list, from its date index; without it (a file that could
    // not be written at open), from the posted entries' date index. Never
    // from the accounts' lines.
    struct Source {
        const char* name;
        const char* setup;
        const char* search;
    };
    const Source sources[] = {
        {"kept list", "", "SEARCH k USING COVERING INDEX qv_perf_noncash_entries_date (entry_date>? AND entry_date<?)"},
        {"no kept list", "DROP TABLE qv_perf_noncash_entries",
         "SEARCH pe USING COVERING INDEX qv_perf_journal_entries_posted_heads (entry_date>? AND entry_date<?)"},
    };
    for (const auto& source : sources) {
        test::StatementBooks books;
        random_books(books, 9);
        if (*source.setup) books.exec(source.setup);
        for (const char* statistics : {"without statistics", "with statistics"}) {
            if (std::string(statistics) == "with statistics") books.exec("ANALYZE");
            auto g = db::lock_connection(books.db());
            auto ran = test::statements_run(
                g.conn(), [&] { ASSERT_TRUE(read_noncash_exchanges(g.conn(), "2024-01-01", "2024-12-31")); });
            // Besides the look at the schema (is the list there), one statement reads.
            std::erase_if(ran, [](const std::string& sql) { return sql.find("journal_entry_lines") == std::string::npos; });
            ASSERT_EQ(ran.size(), 1u);
            const std::string plan = test::statement_plan(g.conn(), ran.front());
            EXPECT_NE(plan.find(source.search), std::string::npos) << source.name << ", " << statistics << ":\n" << plan;
            EXPECT_EQ(plan.find("idx_journal_lines_account"), std::string::npos)
                << source.name << ", " << statistics << ":\n" << plan;
        }
    }
}

}  // namespace
}  // namespace qv::repo
