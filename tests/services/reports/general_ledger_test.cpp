// The general ledger: opening balances by account kind, running balances,
// collapsing reversal pairs, and paging that gives the whole report back.
#include <gtest/gtest.h>

#include <random>

#include "json/json.hpp"
#include "services/reports/general_ledger.hpp"
#include "support/statement_books.hpp"

using namespace qv;
using qv::test::EntryFlags;

namespace {

// Returns the balances in entry order, so comparing them with one expected vector checks the
// number of lines, their order and their values together.
std::vector<double> gl_running(const models::GeneralLedgerAccount& a) {
    std::vector<double> out;
    for (const auto& e : a.entries) out.push_back(e.running_balance);
    return out;
}

// The pointer points into `r`, so the report must outlive it. nullptr means the account has no
// section, which the tests use both as a guard before dereferencing and as an expected result.
const models::GeneralLedgerAccount* gl_find(const models::GeneralLedgerReport& r, const std::string& number) {
    for (const auto& a : r.accounts)
        if (a.account_number == number) return &a;
    return nullptr;
}

}  // namespace

TEST(GeneralLedgerReport, OpeningBalancesByAccountKind) {
    test::StatementBooks books;
    // The year starts on July 1, so the June 30 sale below falls on the last day of the previous
    // fiscal year and the July 10 sale in the year being reported.
    books.set_fiscal_year_start_month(7);
    books.post("2019-02-01", {{"1010", 40, 0}, {"2500", 0, 40}});  // old history of an asset
    books.post("2025-03-01", {{"1010", 100, 0}, {"2000", 0, 100}});
    books.post("2025-06-30", {{"1010", 900, 0}, {"4000", 0, 900}});  // last fiscal year
    books.post("2025-07-10", {{"1010", 60, 0}, {"4000", 0, 60}});
    books.post("2025-08-15", {{"2000", 30, 0}, {"1010", 0, 30}});
    books.post("2025-08-20", {{"1010", 5, 0}, {"4000", 0, 5}}, {.description = std::nullopt});

    // The query's fields are start date, end date, an optional account id and the collapse flag.
    auto r = reports::compute_general_ledger(books.db(), {"2025-08-01", "2025-08-31", std::nullopt, false});
    ASSERT_TRUE(r) << r.error().message();
    const auto* payable = gl_find(*r, "2000");
    ASSERT_NE(payable, nullptr);
    // Balances are shown on the account's normal side: the 100 credited in March opens as +100,
    // and the 30 debited on August 15 lowers it to 70.
    EXPECT_DOUBLE_EQ(payable->opening_balance, 100);
    EXPECT_EQ(gl_running(*payable), std::vector<double>{70});
    EXPECT_DOUBLE_EQ(payable->closing_balance, 70);
    const auto* revenue = gl_find(*r, "4000");
    ASSERT_NE(revenue, nullptr);
    EXPECT_DOUBLE_EQ(revenue->opening_balance, 60);  // this year only
    EXPECT_DOUBLE_EQ(revenue->closing_balance, 65);
    EXPECT_EQ(revenue->entries[0].description, "");
    EXPECT_FALSE(revenue->entries[0].source_type.has_value());
    EXPECT_FALSE(revenue->entries[0].class_name.has_value());
    const auto* cash = gl_find(*r, "1010");
    ASSERT_NE(cash, nullptr);
    // 40 + 100 + 900 + 60: a balance sheet account carries over the fiscal year start that resets
    // revenue. The August lines are not part of the opening.
    EXPECT_DOUBLE_EQ(cash->opening_balance, 1100);  // all history
    EXPECT_EQ(gl_find(*r, "2500"), nullptr);         // an opening balance but no line in the range

    // With the range starting on the first day of the fiscal year, no day of that year precedes
    // it. Revenue opens at 0 despite the 900 posted the day before, and still has a section
    // because of the July 10 sale.
    auto at_start = reports::compute_general_ledger(books.db(), {"2025-07-01", "2025-07-31", std::nullopt, false});
    ASSERT_TRUE(at_start);
    ASSERT_NE(gl_find(*at_start, "4000"), nullptr);
    EXPECT_DOUBLE_EQ(gl_find(*at_start, "4000")->opening_balance, 0);

    // Asking for an account by id does not force a section: 2500 carries 40 but has no August
    // line, so the report succeeds with no accounts.
    auto one = reports::compute_general_ledger(books.db(), {"2025-08-01", "2025-08-31", books.account("2500"), false});
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->accounts.empty());
}

TEST(GeneralLedgerReport, CollapsingHidesReversalPairs) {
    test::StatementBooks books;
    const auto first = books.post("2025-03-01", {{"1100", 50, 0}, {"4000", 0, 50}}, {.source_type = "invoice"});
    // The mirror swaps debit and credit, and `.reverses` ties it to the first entry by id.
    books.post("2025-03-02", {{"4000", 50, 0}, {"1100", 0, 50}}, {.source_type = "reversal", .reverses = first});
    books.post("2025-03-02", {{"1100", 55, 0}, {"4000", 0, 55}}, {.source_type = "invoice"});
    // Both settings run on the same books. The pair nets to zero, so the closing balance is 55
    // either way and only the listed lines differ.
    for (bool collapse : {false, true}) {
        auto r = reports::compute_general_ledger(books.db(), {"2025-03-01", "2025-03-31", books.account("1100"), collapse});
        ASSERT_TRUE(r);
        ASSERT_EQ(r->accounts.size(), 1u);
        const auto& a = r->accounts[0];
        EXPECT_DOUBLE_EQ(a.closing_balance, 55);
        if (collapse) EXPECT_EQ(gl_running(a), std::vector<double>{55});
        else EXPECT_EQ(gl_running(a), (std::vector<double>{50, 0, 55}));
    }

    // Two equal lines; the reversal names the first entry: that one goes.
    test::StatementBooks twin;
    const auto a = twin.post("2025-04-01", {{"1100", 20, 0}, {"4000", 0, 20}}, {.source_type = "invoice", .description = "first"});
    twin.post("2025-04-02", {{"1100", 20, 0}, {"4000", 0, 20}}, {.source_type = "invoice", .description = "second"});
    // By amount this mirrors both earlier entries, so only the id in `.reverses` decides which one
    // is hidden.
    twin.post("2025-04-03", {{"4000", 20, 0}, {"1100", 0, 20}}, {.source_type = "reversal", .reverses = a});
    twin.post("2025-04-04", {{"4000", 0, 0}, {"1100", 0, 0}}, {.source_type = "invoice", .description = "zero"});
    twin.post("2025-04-05", {{"4000", 9, 0}, {"1100", 0, 9}}, {.source_type = "reversal"});  // no mirror: stays
    auto tr = reports::compute_general_ledger(twin.db(), {"2025-04-01", "2025-04-30", twin.account("1100"), true});
    ASSERT_TRUE(tr);
    ASSERT_EQ(tr->accounts.size(), 1u);
    const auto& lines = tr->accounts[0].entries;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].description, "second");
    // The full list runs 20, 40, 20, 20, 11. Hiding the first entry and its reversal leaves 40,
    // 20, 11; recomputing from the visible lines alone would give 20 here.
    EXPECT_DOUBLE_EQ(lines[0].running_balance, 40);  // the full list's balance
    EXPECT_EQ(lines[1].description, "zero");         // 0.00 lines are never partners
    EXPECT_DOUBLE_EQ(lines[2].credit, 9);
    EXPECT_DOUBLE_EQ(tr->accounts[0].closing_balance, 11);
}

// A draft (is_posted = 0) is not on the books: none of its lines is listed,
// whole or paged, and the running balances go on without it.
TEST(GeneralLedgerReport, DraftLinesAreNotListed) {
    test::StatementBooks books;
    books.post("2025-02-01", {{"1010", 100, 0}, {"3000", 0, 100}});
    books.post("2025-03-03", {{"1010", 10, 0}, {"4000", 0, 10}});
    // Dated between the two posted entries, so a draft that leaked into the sum would show up in
    // the later balance: 907.77 instead of 130.
    books.post("2025-03-10", {{"1010", 777.77, 0}, {"4000", 0, 777.77}}, {.posted = false, .description = "draft"});
    books.post("2025-03-20", {{"1010", 20, 0}, {"4000", 0, 20}});
    const reports::GeneralLedgerQuery q{"2025-03-01", "2025-03-31", std::nullopt, false};
    auto whole = reports::compute_general_ledger(books.db(), q);
    ASSERT_TRUE(whole) << whole.error().message();
    const auto* cash = gl_find(*whole, "1010");
    ASSERT_NE(cash, nullptr);
    EXPECT_DOUBLE_EQ(cash->opening_balance, 100);
    EXPECT_EQ(gl_running(*cash), (std::vector<double>{110, 130}));
    for (const auto& a : whole->accounts)
        for (const auto& e : a.entries) EXPECT_NE(e.description, "draft") << a.account_number;
    for (const auto& account : {books.account("1010"), books.account("4000")}) {
        auto one = reports::compute_general_ledger(books.db(), {q.start_date, q.end_date, account, false});
        ASSERT_TRUE(one);
        ASSERT_EQ(one->accounts.size(), 1u);
        EXPECT_EQ(one->accounts[0].entries.size(), 2u);
        // With one line per page, the page at offset 1 must still show 130, so its running balance
        // has to include the line that was skipped.
        for (std::int64_t offset : {0, 1}) {
            auto page = reports::compute_general_ledger_page(books.db(), {q.start_date, q.end_date, account, false},
                                                             offset, 1);
            ASSERT_TRUE(page) << page.error().message();
            ASSERT_EQ(page->accounts.size(), 1u);
            ASSERT_EQ(page->accounts[0].entries.size(), 1u);
            // Comparing the written JSON checks every serialized field of the entry, not just the
            // balance.
            EXPECT_EQ(json::write(page->accounts[0].entries[0]),
                      json::write(one->accounts[0].entries[static_cast<std::size_t>(offset)]));
        }
    }
    auto page = reports::compute_general_ledger_page(books.db(), q, 0, 1000);
    ASSERT_TRUE(page);
    for (const auto& a : page->accounts)
        for (const auto& e : a.entries) EXPECT_NE(e.description, "draft") << a.account_number;
    // The section totals and the line count leave the draft out as the lines do.
    EXPECT_DOUBLE_EQ(cash->closing_balance, 130);
    // Two posted March entries of two lines each; the February entry only feeds opening balances.
    EXPECT_EQ(page->total_lines, 4);
    for (const auto& a : page->accounts) {
        // Calling `back()` on an empty vector is undefined, hence the guard.
        if (!a.entries.empty()) {
            EXPECT_DOUBLE_EQ(a.closing_balance, a.entries.back().running_balance) << a.account_number;
        }
    }
}

TEST(GeneralLedgerReport, PagesConcatenateToTheWholeReport) {
    // The fixed seed repeats the same books on each run with a given standard library.
    std::mt19937 rng(20251216);
    const char* const accounts[] = {"1010", "1100", "2000", "4000", "6200", "6300"};
    for (int book = 0; book < 4; ++book) {
        test::StatementBooks books;
        // The four books start their fiscal year in months 1, 4, 7 and 10, so revenue and expense
        // openings reset at different points relative to the range.
        books.set_fiscal_year_start_month(1 + book * 3);
        std::uniform_int_distribution<int> pick(0, 5), day(1, 28), month(1, 12), cents(1, 50000), kind(0, 5);
        // Ids of ordinary entries only, so a reversal never targets another reversal, though one
        // entry may be reversed more than once.
        std::vector<std::int64_t> posted;
        for (int i = 0; i < 60; ++i) {
            const std::string a = accounts[pick(rng)];
            std::string b = accounts[pick(rng)];
            // Keeps an entry from debiting and crediting the same account; 3000 is not among the
            // random choices.
            if (b == a) b = "3000";
            const double amount = cents(rng) / 100.0;
            char date[16];
            // Days stop at 28 so that each month yields a valid date, and the years alternate
            // between 2024 and 2025.
            std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2024 + i % 2, month(rng), day(rng));
            if (kind(rng) == 0 && !posted.empty()) {
                // Reverse an earlier entry: its lines mirrored (the partner may or may not be in range).
                const auto target = posted[rng() % posted.size()];
                books.exec("INSERT INTO journal_entries (entry_number, entry_date, source_type, reverses_entry_id,"
                           " is_posted) VALUES ('R-" + std::to_string(i) + "', '" + date + "', 'reversal', " +
                           std::to_string(target) + ", 1)");
                // Must directly follow the entry's insert, because `last_insert_rowid()` supplies
                // that entry's id. The debit and credit columns are selected in swapped order to
                // make the mirror.
                books.exec("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount,"
                           " line_order) SELECT last_insert_rowid(), account_id, credit_amount, debit_amount, line_order"
                           " FROM journal_entry_lines WHERE journal_entry_id = " + std::to_string(target));
                continue;
            }
            posted.push_back(books.post(date, {{a, amount, 0}, {b, 0, amount}}, {.source_type = "invoice"}));
        }
        for (bool collapse : {false, true}) {
            // The range cuts into both years, so some entries only affect openings and some
            // reversal pairs are split by its edges.
            const reports::GeneralLedgerQuery q{"2024-03-01", "2025-10-31", std::nullopt, collapse};
            auto whole = reports::compute_general_ledger(books.db(), q);
            ASSERT_TRUE(whole) << whole.error().message();
            // A limit of 1 breaks after each line, 7 and 25 cut accounts at uneven places, and
            // 1000 exceeds the 120 lines that 60 entries can produce.
            for (std::int64_t limit : {1, 7, 25, 1000}) {
                models::GeneralLedgerReport joined;
                // The dates are copied because the final JSON comparison covers them too.
                joined.start_date = whole->start_date;
                joined.end_date = whole->end_date;
                std::optional<std::int64_t> offset = 0;
                std::int64_t total = -1;
                while (offset) {
                    auto page = reports::compute_general_ledger_page(books.db(), q, *offset, limit);
                    ASSERT_TRUE(page) << page.error().message();
                    total = page->total_lines;
                    for (auto& a : page->accounts) {
                        // An account cut by a page break ends one page and begins the next, so
                        // checking the last joined account is enough. An account returning out of
                        // order would become a second section and fail the final comparison.
                        if (!joined.accounts.empty() && joined.accounts.back().account_number == a.account_number) {
                            // A continued section repeats the whole account's opening and closing
                            // balances, not figures for the page's slice.
                            EXPECT_EQ(joined.accounts.back().opening_balance, a.opening_balance);
                            EXPECT_EQ(joined.accounts.back().closing_balance, a.closing_balance);
                            for (auto& e : a.entries) joined.accounts.back().entries.push_back(std::move(e));
                        } else {
                            joined.accounts.push_back(std::move(a));
                        }
                    }
                    // Offsets count listed lines, even when pairs are collapsed. The assertion
                    // also stops the loop if an offset fails to advance, which could otherwise
                    // repeat forever.
                    ASSERT_TRUE(!page->next_offset || *page->next_offset == *offset + limit);
                    offset = page->next_offset;
                }
                std::int64_t lines = 0;
                for (const auto& a : whole->accounts) lines += static_cast<std::int64_t>(a.entries.size());
                // `total` comes from the last page read and must equal the lines left after
                // collapsing.
                EXPECT_EQ(total, lines) << "book " << book << " limit " << limit << " collapse " << collapse;
                EXPECT_EQ(json::write(joined), json::write(*whole))
                    << "book " << book << " limit " << limit << " collapse " << collapse;
            }
        }
    }
}
