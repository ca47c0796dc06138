// The cash flow statement from the kept list of noncash entries against the
// reads without it, on random books under random edits (posts, voids,
// deletes, drafts, dates, accounts, amounts, account types, lines added and
// deleted, rolled-back changes): every period's statement equals, on every
// line, the statement read from the period's entries alone; and the noncash
// exchanges equal the earlier read over the financing accounts' whole
// history.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "db/connection.hpp"
#include "db/noncash_entries.hpp"
#include "json/json.hpp"
#include "repositories/reports/noncash_exchange_rows.hpp"
#include "services/reports/cash_flow.hpp"
#include "support/noncash_books.hpp"
#include "support/noncash_exchanges_walk.hpp"
#include "support/statement_books.hpp"
#include "util/money.hpp"

using namespace qv;

namespace {

constexpr std::pair<const char*, const char*> kPeriods[] = {
    {"2024-01-01", "2024-12-31"}, {"2023-01-01", "2025-12-31"}, {"2024-03-01", "2024-03-31"},
    {"2025-06-15", "2025-06-15"}, {"2026-01-01", "2026-12-31"},
};

// Each period's statement as JSON, read as the file stands.
std::vector<std::string> statements(db::Database& db) {
    std::vector<std::string> out;
    for (const auto& [from, through] : kPeriods) {
        auto r = reports::compute_cash_flow(db, from, through);
        EXPECT_TRUE(r) << (r ? "" : r.error().message());
        out.push_back(r ? json::write(*r) : std::string("failed"));
    }
    return out;
}

// The same with the kept list gone (dropped in a savepoint that is then
// undone): the statement as read from the period's entries.
std::vector<std::string> statements_without_the_list(db::Database& db) {
    {
        auto g = db::lock_connection(db);
        EXPECT_TRUE(g->exec_batch("SAVEPOINT without; DROP TABLE qv_perf_noncash_entries"));
        EXPECT_FALSE(db::noncash_entries_ready(g.conn()));
    }
    auto out = statements(db);
    auto g = db::lock_connection(db);
    EXPECT_TRUE(g->exec_batch("ROLLBACK TO without; RELEASE without"));
    EXPECT_TRUE(db::noncash_entries_ready(g.conn()));
    return out;
}

using Row = std::tuple<std::int64_t, std::string, std::string, std::int64_t, std::int64_t>;

std::vector<Row> flattened(const std::vector<repo::NoncashExchange>& exchanges) {
    std::vector<Row> out;
    for (const auto& e : exchanges) {
        out.emplace_back(e.entry_id, e.entry_number, e.description, -1, e.value_cents);
        for (const auto& [type, cents] : e.cents_by_type) out.emplace_back(e.entry_id, "", "", type, cents);
    }
    return out;
}

// The earlier read's rows, put together as the read does.
std::vector<Row> walked(db::Connection& conn, const char* from, const char* through) {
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
    std::vector<repo::NoncashExchange> ex;
    for (const auto& l : lines ? *lines : std::vector<Line>{}) {
        if (ex.empty() || ex.back().entry_id != l.id) ex.push_back(repo::NoncashExchange{l.id, l.number, l.description, 0, {}});
        ex.back().value_cents += to_cents(l.debit);
        ex.back().cents_by_type[l.type] += to_cents(l.debit) - to_cents(l.credit);
    }
    return flattened(ex);
}

}  // namespace

TEST(CashFlowKeptNoncash, RandomEditedBooksReadAsWithoutTheKeptList) {
    std::size_t exchanges = 0;
    for (unsigned seed = 11; seed <= 13; ++seed) {
        test::StatementBooks books;
        books.post("2022-12-01", {{"1010", 5000, 0}, {"3000", 0, 5000}});  // cash before every period
        test::NoncashBooks random(books, seed);
        for (int i = 0; i < 80; ++i) random.post_random();
        for (int i = 0; i < 120; ++i) {
            std::string what;
            random.edit(what);
            if (i % 4 != 3) continue;
            const std::string at = "seed " + std::to_string(seed) + ", edit " + std::to_string(i) + " (" + what + ")";
            ASSERT_EQ(statements(books.db()), statements_without_the_list(books.db())) << at;
            auto g = db::lock_connection(books.db());
            for (const auto& [from, through] : kPeriods) {
                auto read = repo::read_noncash_exchanges(g.conn(), from, through);
                ASSERT_TRUE(read) << at;
                const auto want = walked(g.conn(), from, through);
                ASSERT_EQ(flattened(*read), want) << at << ", " << from << " .. " << through;
                exchanges += want.size();
            }
        }
    }
    EXPECT_GT(exchanges, 1000u);  // the books held many exchanges, not only empty periods
}
