// A searched, filtered or reordered register page is the page the whole
// register gives for the same query: on random books (dates with ties,
// payees in mixed case, memos, check numbers, repeated amounts, splits,
// transfers both ways, paychecks, voids, cleared lines), every line, field,
// running balance and order, ties included, at the start, middle and end of
// the matches. The reference reads the whole register in full, then filters,
// orders and pages it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "models/banking/bank_register.hpp"
#include "models/banking/register_query.hpp"
#include "services/banking/register_query.hpp"
#include "services/banking/register_view.hpp"
#include "services/ledger/journal_entries.hpp"
#include "services/ledger/posting.hpp"
#include "support/register_books.hpp"
#include "support/register_random_books.hpp"

using namespace qv;
using qv::test::RegisterBooks;
using qv::test::edge_entries;
using qv::test::kShuffledDays;
using qv::test::shuffled_books;

namespace {

using PagedLines = std::vector<models::BankRegisterLine>;

// The page the whole register gives: its lines filtered, ordered and cut.
PagedLines whole_register_page(const PagedLines& whole, const models::RegisterQuery& q, std::int64_t limit,
                               std::int64_t offset) {
    PagedLines shown;
    for (const auto& l : whole)
        if (banking::register_line_shown(l, q)) shown.push_back(l);
    banking::sort_register_lines(shown, q);
    const auto skip = std::min<std::size_t>(static_cast<std::size_t>(std::max<std::int64_t>(offset, 0)), shown.size());
    auto first = shown.begin() + static_cast<std::ptrdiff_t>(skip);
    auto last = limit > 0 && static_cast<std::size_t>(limit) < shown.size() - skip
                    ? first + static_cast<std::ptrdiff_t>(limit)
                    : shown.end();
    return PagedLines(first, last);
}

// Every query of the table below on bank A of the books, against the whole
// register's page.
void expect_every_page_is_the_whole_registers(RegisterBooks& b, const std::string& books,
                                              const std::vector<std::string>& extra_searches = {}) {
    std::vector<std::string> searches = {"",        "harbor", "HARBOR lights", "arbo",    "$1,250.00", "1005",
                                         "a-7",     "rent expense", "split (", "ann", "ünïcode", "zzz no match"};
    searches.insert(searches.end(), extra_searches.begin(), extra_searches.end());
    const char* const sorts[] = {"date", "num", "payee", "memo", "category", "payment", "deposit"};
    const char* const shows[] = {"all", "payments", "deposits", "checks", "uncleared", "to_print", "written"};
    const std::pair<const char*, const char*> ranges[] = {{"", ""}, {"2024-02-01", ""}, {"", "2024-02-29"},
                                                          {"2024-01-20", "2024-03-01"}};
    {
        const std::string seed = books;
        const auto whole = banking::list_bank_register(b.db(), b.bank_a, 0);
        ASSERT_TRUE(whole);
        ASSERT_GT(whole->size(), 60u);
        std::size_t pages_with_lines = 0;
        std::size_t turn = 0;
        for (const char* sort : sorts)
        for (const char* dir : {"asc", "desc"})
        for (const std::string& search : searches) {
            auto q = qv::test::register_query(sort, dir, search);
            // Views and ranges in turn, the plain view and no range every other time.
            ++turn;
            q.show = turn % 2 ? "all" : shows[(turn / 2) % 7];
            q.from = turn % 3 ? "" : ranges[(turn / 3) % 4].first;
            q.to = turn % 3 ? "" : ranges[(turn / 3) % 4].second;
            const auto all = whole_register_page(*whole, q, 0, 0);
            const auto n = static_cast<std::int64_t>(all.size());
            // The start, middle and end of the matches, and now and then all of them.
            std::vector<std::pair<std::int64_t, std::int64_t>> pages = {
                {5, 0}, {5, n / 2}, {5, std::max<std::int64_t>(n - 3, 0)}};
            if (turn % 4 == 0) pages.emplace_back(0, 0);
            for (const auto& [limit, offset] : pages) {
                SCOPED_TRACE("books " + seed + ", sort " + sort + " " + dir + ", search '" + search +
                             "', show " + q.show + ", " + q.from + ".." + q.to + ", limit " + std::to_string(limit) +
                             " offset " + std::to_string(offset));
                const auto got = banking::list_bank_register_matching(b.db(), b.bank_a, q, limit, offset);
                ASSERT_TRUE(got) << format_app_error(got.error());
                ASSERT_EQ(json::write(*got), json::write(whole_register_page(*whole, q, limit, offset)));
                if (!got->empty()) ++pages_with_lines;
            }
        }
        // The views one by one, each over every range, in the register's order and by payment.
        for (const char* show : shows)
        for (const auto& [from, to] : ranges)
        for (const char* sort : {"date", "payment"}) {
            models::RegisterQuery q;
            q.show = show;
            q.from = from;
            q.to = to;
            q.sort = sort;
            for (const auto& [limit, offset] : {std::pair<std::int64_t, std::int64_t>{0, 0}, {4, 3}}) {
                SCOPED_TRACE("books " + seed + ", show " + show + ", " + from + ".." + to + ", sort " +
                             sort + ", offset " + std::to_string(offset));
                const auto got = banking::list_bank_register_matching(b.db(), b.bank_a, q, limit, offset);
                ASSERT_TRUE(got) << format_app_error(got.error());
                ASSERT_EQ(json::write(*got), json::write(whole_register_page(*whole, q, limit, offset)));
                if (!got->empty()) ++pages_with_lines;
            }
        }
        // The whole register oldest first: all of it, its ends, and past them.
        {
            models::RegisterQuery q;
            q.dir = "asc";
            const auto n = static_cast<std::int64_t>(whole->size());
            for (const auto& [limit, offset] : {std::pair<std::int64_t, std::int64_t>{0, 0}, {0, 4}, {5, 0}, {7, n - 3},
                                                {3, n}, {3, n + 5}, {-1, 2}, {n + 10, -3}}) {
                SCOPED_TRACE("books " + seed + ", oldest first, limit " + std::to_string(limit) + " offset " +
                             std::to_string(offset));
                const auto got = banking::list_bank_register_matching(b.db(), b.bank_a, q, limit, offset);
                ASSERT_TRUE(got) << format_app_error(got.error());
                ASSERT_EQ(json::write(*got), json::write(whole_register_page(*whole, q, limit, offset)));
            }
        }
        EXPECT_GT(pages_with_lines, 150u) << "books " << seed;
    }
}

}  // namespace

TEST(RegisterQueryPages, EveryPageIsTheWholeRegistersPage) {
    for (const std::uint32_t seed : {7u, 99u}) {
        RegisterBooks b;
        shuffled_books(b, seed);
        edge_entries(b);
        // The last books once more without the ledger's totals.
        if (seed == 99u) b.exec("DROP TABLE qv_perf_ledger_month_totals");
        expect_every_page_is_the_whole_registers(b, "seed " + std::to_string(seed),
                                                 {"\u2014 ops", "\u201cquoted", "\u03BF\u03B4\u03BF\u03C2",
                                                  "caf\u00E9 ltd", "lee", "solo", "first half", "bare details",
                                                  "778", "harbor refund sales", "wages", "(2 accounts)"});
    }
}

// The same when the account holds few of the company's lines, so that a
// query reads through the account's own lines instead of its entries' ids.
TEST(RegisterQueryPages, EveryPageIsTheWholeRegistersPageAmongOtherAccountsEntries) {
    RegisterBooks b;
    qv::test::many_entries(b, "NZ-", 400, "'2024-02-10'", "'Other books'", {b.rent, 3, 0}, {b.sales, 0, 3});
    shuffled_books(b, 31u);
    edge_entries(b);
    expect_every_page_is_the_whole_registers(b, "seed 31 among others", {"lee", "first half", "bare details"});
}
