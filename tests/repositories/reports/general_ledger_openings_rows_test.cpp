// The general ledger's history before a date, read through the kept year
// totals, against the kept month totals' read it stands in for (and the
// journal lines themselves): the same accounts, line counts and whole cents
// at dates of every kind, on random books of seven years edited by amount,
// date, posting, account and deletion; an account with amounts below the
// cent gets the month read's very sums.
#include "repositories/reports/general_ledger_openings_rows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/connection.hpp"
#include "repositories/ledger/account_totals_rows.hpp"
#include "support/statement_books.hpp"
#include "util/money.hpp"

using namespace qv;

namespace {

// Builds random ledgers and reads the totals before a date in three ways:
// general_ledger_history_before, the month totals and the journal lines. openings_text turns each
// result into text and expect_openings_equal_month_read compares the texts, on the books as posted
// and again after a run of edits, so the kept totals must follow the writes. Positions in this
// list matter: the draw of a debit account takes the first seven and the edit that moves a line
// takes the first five, so 6200 has to stay last.
const char* const kOpeningAccounts[] = {"1010", "1100", "1200", "2000", "2100", "3000", "4000", "6200"};

// Each row's account, line count and whole cents; with `exact` (accounts
// whose amounts go below the cent) the sums' bits too.
std::string openings_text(const std::vector<std::int64_t>& accounts,
                          const std::unordered_map<std::int64_t, repo::HistoryTotals>& rows,
                          const std::vector<std::int64_t>& exact) {
    std::string out;
    for (const auto id : accounts) {
        const auto it = rows.find(id);
        // An account without a row adds no line, so a missing row and a row of zeros give
        // different texts.
        if (it == rows.end()) continue;
        const auto& t = it->second;
        char line[160];
        std::snprintf(line, sizeof line, "%lld x%lld %lld %lld", static_cast<long long>(id),
                      static_cast<long long>(t.line_count), static_cast<long long>(to_cents(t.debit_total)),
                      static_cast<long long>(to_cents(t.credit_total)));
        out += line;
        if (std::find(exact.begin(), exact.end(), id) != exact.end()) {
            // %a writes the double in hexadecimal without rounding, so sums that agree in cents
            // but differ in their last bit give different texts.
            std::snprintf(line, sizeof line, " %a %a", t.debit_total, t.credit_total);
            out += line;
        }
        out += "\n";
    }
    return out;
}

// Compares twice at each date: with the month read, down to the bits for the exact accounts, then
// with the line read in whole cents, as adding the same amounts in another order can change the
// last bits. A failed ASSERT returns from this helper alone, and the caller goes on. The
// connection lock is held until the return.
void expect_openings_equal_month_read(test::StatementBooks& books, const std::vector<std::int64_t>& accounts,
                                      const std::vector<std::int64_t>& exact, const std::string& what) {
    // Entries are first posted from 2019 to 2025, so before the edits nothing is dated before
    // 2018-12-31 or 2019-01-01, and everything is before 2026-01-01. The last three, such as
    // 2024-13-01, are not calendar dates, and the reads must still agree on them.
    const char* const dates[] = {"2019-01-01", "2019-06-15", "2021-01-01", "2021-03-20", "2022-12-31",
                                 "2023-07-01", "2024-02-29", "2025-01-16", "2026-01-01", "2030-05-05",
                                 "2018-12-31", "",           "2022",       "2023-1",     "2024-13-01"};
    auto g = db::lock_connection(books.db());
    for (const char* date : dates) {
        auto got = repo::general_ledger_history_before(g.conn(), date, accounts);
        ASSERT_TRUE(got) << got.error().message();
        auto months = repo::account_totals_of(g.conn(), repo::AccountTotalsQuery::dated_before(date), accounts);
        ASSERT_TRUE(months) << months.error().message();
        std::unordered_map<std::int64_t, repo::HistoryTotals> want;
        for (const auto& t : *months) want[t.account_id] = {t.debit_total, t.credit_total, t.line_count};
        EXPECT_EQ(openings_text(accounts, *got, exact), openings_text(accounts, want, exact))
            << what << ", before '" << date << "'";
        auto lines = repo::account_totals_from_lines(g.conn(), repo::AccountTotalsQuery::dated_before(date));
        ASSERT_TRUE(lines) << lines.error().message();
        std::unordered_map<std::int64_t, repo::HistoryTotals> plain;
        for (const auto& t : *lines) plain[t.account_id] = {t.debit_total, t.credit_total, t.line_count};
        EXPECT_EQ(openings_text(accounts, *got, {}), openings_text(accounts, plain, {}))
            << what << ", before '" << date << "' against the lines";
    }
}

}  // namespace

TEST(GeneralLedgerOpenings, EqualTheMonthReadOnRandomEditedBooks) {
    for (unsigned seed : {7u, 19u}) {
        std::mt19937 rng(seed);
        test::StatementBooks books;
        std::vector<std::int64_t> accounts;
        for (const char* n : kOpeningAccounts) accounts.push_back(books.account(n));
        // 6200 alone takes amounts below the cent.
        const std::vector<std::int64_t> exact = {books.account("6200")};
        std::vector<std::int64_t> entries;
        for (int i = 0; i < 300; ++i) {
            char date[16];
            std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2019 + static_cast<int>(rng() % 7),
                          1 + static_cast<int>(rng() % 12), 1 + static_cast<int>(rng() % 28));
            const double amount = static_cast<double>(1 + rng() % 500000) / 100.0;
            // The % 7 leaves out 6200 at index 7. The draw can be 3000, and the entry then debits
            // and credits the same account.
            const char* debit = kOpeningAccounts[rng() % 7];
            std::vector<test::BookLine> lines = {{debit, amount, 0}, {"3000", 0, amount}};
            if (rng() % 6 == 0) {
                // Thousandths from 0.001 to 9.999: a draw giving 1234 debits 1.234 to 6200 and
                // credits it to 1010, so the entry still balances.
                const double odd = static_cast<double>(1 + rng() % 9999) / 1000.0;
                lines.push_back({"6200", odd, 0});
                lines.push_back({"1010", 0, odd});
            }
            entries.push_back(books.post(date, lines, {.posted = rng() % 10 != 0}));
        }
        expect_openings_equal_month_read(books, accounts, exact, "as posted");
        // An entry can be drawn again, even after its deletion; a statement that then matches no
        // row changes nothing.
        for (int e = 0; e < 60; ++e) {
            const std::string id = std::to_string(entries[rng() % entries.size()]);
            switch (rng() % 5) {
                case 0:
                    books.exec("UPDATE journal_entry_lines SET debit_amount = debit_amount * 2, credit_amount = "
                               "credit_amount * 2 WHERE journal_entry_id = " + id);
                    break;
                case 1:
                    // Gives years 2018 to 2026, months 10 to 12 and days 01 to 09, such as
                    // 2018-12-05, so entries can also leave the years they were posted in.
                    books.exec("UPDATE journal_entries SET entry_date = '20" + std::to_string(18 + rng() % 9) +
                               "-1" + std::to_string(rng() % 3) + "-0" + std::to_string(1 + rng() % 9) +
                               "' WHERE id = " + id);
                    break;
                case 2: books.exec("DELETE FROM journal_entries WHERE id = " + id); break;
                case 3: books.exec("UPDATE journal_entries SET is_posted = 1 - is_posted WHERE id = " + id); break;
                default:
                    // Moves the entry's line with the smallest id to one of the first five
                    // accounts, possibly the one it already has; its amounts stay.
                    books.exec("UPDATE journal_entry_lines SET account_id = " +
                               std::to_string(accounts[rng() % 5]) +
                               " WHERE id = (SELECT MIN(id) FROM journal_entry_lines WHERE journal_entry_id = " + id +
                               ")");
            }
        }
        expect_openings_equal_month_read(books, accounts, exact, "after edits, seed " + std::to_string(seed));
    }
}

// Without the kept totals (a file whose totals could not be built) the
// history comes from the journal lines, the same figures.
TEST(GeneralLedgerOpenings, WithoutKeptTotalsReadTheLines) {
    test::StatementBooks books;
    books.post("2020-03-04", {{"1010", 12.5, 0}, {"3000", 0, 12.5}});
    // 0.125 is below the cent yet exact in binary, so 12.5 + 0.125 gives 12.625 to the bit.
    books.post("2023-08-09", {{"1010", 0.125, 0}, {"4000", 0, 0.125}});
    // Dated after the 2024-01-01 asked for below, so its 99 must not appear in the history.
    books.post("2024-01-02", {{"1010", 99, 0}, {"3000", 0, 99}});
    books.exec("DROP TABLE qv_perf_ledger_year_totals");
    const std::vector<std::int64_t> accounts = {books.account("1010"), books.account("3000"), books.account("4000")};
    auto g = db::lock_connection(books.db());
    auto got = repo::general_ledger_history_before(g.conn(), "2024-01-01", accounts);
    ASSERT_TRUE(got) << got.error().message();
    // The accounts are passed as the exact list too, so bits are compared as well as cents: 1010
    // has two lines, 3000 and 4000 one each.
    EXPECT_EQ(openings_text(accounts, *got, accounts),
              openings_text(accounts, {{accounts[0], {12.625, 0, 2}}, {accounts[1], {0, 12.5, 1}},
                                       {accounts[2], {0, 0.125, 1}}},
                            accounts));
}
