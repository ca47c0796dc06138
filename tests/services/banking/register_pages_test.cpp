// The register's pages against a full recomputation: on books built from
// random register entries, transfers, voids, edits of past entries,
// deletions and raw lines (several on the bank in one entry, amounts beyond
// the cent), every page of every size and offset shows the lines of the
// recomputed history at its place, with the same running balances to the
// cent (the recomputation is exact, so a running sum on half a cent is
// checked too), read through the day totals and, with those gone, from the
// lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "models/banking/bank_register.hpp"
#include "services/banking/check_void.hpp"
#include "services/banking/register_view.hpp"
#include "services/ledger/posting.hpp"
#include "support/register_books.hpp"
#include "util/money.hpp"

using namespace qv;
using qv::test::RegisterBooks;
using qv::test::refusal_text;

namespace {

// One line of the recomputed register, oldest first.
struct PagesRecomputedLine {
    std::int64_t entry_id = 0;
    std::int64_t cents = 0;  // the running balance after the line, rounded to cents
};

// Every line on `ledger` in register order (entry date, entry id, line id)
// with the running sum carried exactly (the books' amounts are whole mills)
// and each rounded to cents for its own line, halves away from zero.
std::vector<PagesRecomputedLine> pages_recompute(RegisterBooks& b, std::int64_t ledger) {
    auto g = db::lock_connection(b.db());
    auto rows = g->query_all(
        "SELECT je.id, jel.debit_amount - jel.credit_amount FROM journal_entry_lines jel JOIN journal_entries je ON "
        "je.id = jel.journal_entry_id WHERE jel.account_id = ?1 ORDER BY je.entry_date, je.id, jel.id",
        [](db::Stmt& st) { return std::pair{st.get_int64(0), st.get_double(1)}; }, ledger);
    EXPECT_TRUE(rows);
    std::vector<PagesRecomputedLine> out;
    std::int64_t mills = 0;
    for (const auto& [id, amount] : rows ? *rows : decltype(rows)::value_type{}) {
        mills += std::llround(amount * 1000.0);
        out.push_back({id, mills >= 0 ? (mills + 5) / 10 : -((-mills + 5) / 10)});
    }
    return out;
}

std::string pages_day(std::mt19937& rng) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "2024-%02d-%02d", 1 + static_cast<int>(rng() % 3), 1 + static_cast<int>(rng() % 28));
    return buf;
}

double pages_amount(std::mt19937& rng) { return static_cast<double>(1 + rng() % 50000) / 100.0; }

// Random books on both bank accounts; `steps` operations.
void pages_random_books(RegisterBooks& b, std::mt19937& rng, int steps) {
    std::vector<std::int64_t> entries;
    const auto vendor = b.vendor("Acme Supply");
    for (int i = 0; i < steps; ++i) {
        const int op = static_cast<int>(rng() % 100);
        if (op < 45) {  // a check, withdrawal or deposit, sometimes split
            static const char* kTypes[] = {"check", "withdrawal", "deposit"};
            const double amount = pages_amount(rng);
            auto e = b.entry(kTypes[rng() % 3], amount, b.rent, pages_day(rng));
            e.bank_account_id = rng() % 4 == 0 ? b.bank_b : b.bank_a;
            e.payee = "Payee " + std::to_string(rng() % 7);
            if (rng() % 5 == 0) e.vendor_id = vendor;
            if (rng() % 4 == 0 && amount >= 0.02) {
                e.category_account_id.reset();
                const double part = std::floor(amount * 50.0) / 100.0;
                e.splits = {RegisterBooks::split(b.rent, part), RegisterBooks::split(b.wages, amount - part)};
            }
            if (auto id = banking::create_register_entry(b.db(), e)) entries.push_back(*id);
        } else if (op < 60) {  // a transfer either way between the two accounts
            auto e = b.entry(rng() % 2 ? "transfer" : "transfer_in", pages_amount(rng), std::nullopt, pages_day(rng));
            e.bank_account_id = rng() % 2 ? b.bank_a : b.bank_b;
            e.transfer_to_bank_account_id = e.bank_account_id == b.bank_a ? b.bank_b : b.bank_a;
            if (auto id = banking::create_register_entry(b.db(), e)) entries.push_back(*id);
        } else if (op < 70 && !entries.empty()) {  // void one, dated at the end of the books
            models::VoidCheck v{"register", entries[rng() % entries.size()], "2024-04-30", std::nullopt};
            (void)banking::apply_check_void(b.db(), v);
        } else if (op < 82 && !entries.empty()) {  // edit a past entry: amount and often its day
            const auto id = entries[rng() % entries.size()];
            auto detail = banking::load_register_entry(b.db(), id);
            if (!detail) continue;
            auto e = detail->entry;
            e.amount = pages_amount(rng);
            e.splits.clear();
            if (!e.transfer_to_bank_account_id) e.category_account_id = b.wages;
            if (rng() % 2) e.date = pages_day(rng);
            (void)banking::update_register_entry(b.db(), id, e);  // voided ones are refused
        } else if (op < 90 && !entries.empty()) {  // delete one outright
            const auto at = rng() % entries.size();
            const std::string id = std::to_string(entries[at]);
            b.exec("DELETE FROM bank_register_details WHERE journal_entry_id = " + id +
                   "; UPDATE journal_entries SET reverses_entry_id = NULL WHERE reverses_entry_id = " + id +
                   "; DELETE FROM journal_entry_lines WHERE journal_entry_id = " + id +
                   "; DELETE FROM journal_entries WHERE id = " + id);
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(at));
        } else {  // a plain entry with two lines on the bank and amounts beyond the cent
            const double a = pages_amount(rng) + 0.004, c = pages_amount(rng) + 0.003;
            auto je = qv::test::entry("RAW-" + std::to_string(i), pages_day(rng),
                                      {qv::test::line(b.checking, a, 0, 1), qv::test::line(b.checking, 0, c, 2),
                                       qv::test::line(b.sales, 0, a - c, 3)});
            if (a < c) je.lines[2] = qv::test::line(b.sales, c - a, 0, 3);
            b.exec("INSERT INTO journal_entries (entry_number, entry_date, description, is_posted) VALUES ('" +
                   je.entry_number + "', '" + je.entry_date + "', 'Raw', 1)");
            const auto id = std::to_string(b.scalar_int("SELECT MAX(id) FROM journal_entries"));
            for (const auto& l : je.lines)
                b.exec("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount, "
                       "line_order) VALUES (" + id + ", " + std::to_string(l.account_id) + ", " +
                       std::to_string(l.debit_amount) + ", " + std::to_string(l.credit_amount) + ", " +
                       std::to_string(l.line_order) + ")");
        }
    }
}

// Every page of sizes 1, 7, 50 and 1000 at several offsets, and the whole
// register, against the recomputation; `how` names the reading in messages.
void pages_expect_match(RegisterBooks& b, std::int64_t bank, std::int64_t ledger, const std::string& how) {
    const auto full = pages_recompute(b, ledger);
    const auto n = static_cast<std::int64_t>(full.size());
    ASSERT_GT(n, 20) << how;
    auto all = banking::list_bank_register(b.db(), bank, 0);
    ASSERT_TRUE(all) << refusal_text(all);
    ASSERT_EQ(static_cast<std::int64_t>(all->size()), n) << how;
    for (const std::int64_t size : {1, 7, 50, 1000}) {
        for (const std::int64_t offset : {std::int64_t{0}, std::int64_t{1}, size, n / 3, n / 2, n - 1, n, n + 5}) {
            const std::string where = how + ": page of " + std::to_string(size) + " at offset " + std::to_string(offset);
            auto page = banking::list_bank_register(b.db(), bank, size, offset);
            ASSERT_TRUE(page) << where << ": " << refusal_text(page);
            const std::int64_t expected = std::max<std::int64_t>(0, std::min(size, n - offset));
            ASSERT_EQ(static_cast<std::int64_t>(page->size()), expected) << where;
            for (std::int64_t k = 0; k < expected; ++k) {
                const auto& line = (*page)[static_cast<std::size_t>(k)];
                const auto& want = full[static_cast<std::size_t>(n - 1 - offset - k)];
                const auto& same = (*all)[static_cast<std::size_t>(offset + k)];
                ASSERT_EQ(line.journal_entry_id, want.entry_id) << where << ", line " << k;
                ASSERT_EQ(std::llround(line.balance * 100.0), want.cents) << where << ", line " << k;
                ASSERT_EQ(line.deposit - line.payment, same.deposit - same.payment) << where << ", line " << k;
                ASSERT_EQ(line.description, same.description) << where << ", line " << k;
                ASSERT_EQ(line.category, same.category) << where << ", line " << k;
                ASSERT_EQ(line.voided, same.voided) << where << ", line " << k;
                ASSERT_EQ(line.entry_type, same.entry_type) << where << ", line " << k;
                ASSERT_EQ(line.reference, same.reference) << where << ", line " << k;
            }
        }
    }
}

}  // namespace

TEST(RegisterPages, EveryPageMatchesAFullRecomputation) {
    for (const unsigned seed : {7u, 1234u, 90210u}) {
        RegisterBooks b;
        std::mt19937 rng(seed);
        pages_random_books(b, rng, 400);
        const std::string how = "seed " + std::to_string(seed);
        pages_expect_match(b, b.bank_a, b.checking, how + ", account A by the day totals");
        pages_expect_match(b, b.bank_b, b.savings_ledger, how + ", account B by the day totals");
        // The whole register written as it is read is the same text as the
        // lines written after reading them all.
        for (const auto bank : {b.bank_a, b.bank_b}) {
            auto text = banking::bank_register_json(b.db(), bank);
            auto lines = banking::list_bank_register(b.db(), bank, 0);
            ASSERT_TRUE(text && lines);
            EXPECT_EQ(*text, json::write(*lines)) << how;
        }
        // Without the derived totals the pages are cut from the lines alike.
        b.exec("DROP TABLE qv_perf_ledger_month_totals");
        pages_expect_match(b, b.bank_a, b.checking, how + ", account A from the lines");
    }
}

TEST(RegisterPages, AnOffsetPastTheOldestLineIsAnEmptyPage) {
    RegisterBooks b;
    for (int i = 0; i < 3; ++i) b.create(b.entry("deposit", 10.0 + i, b.sales, "2024-03-0" + std::to_string(i + 1)));
    auto page = banking::list_bank_register(b.db(), b.bank_a, 2, 1);
    ASSERT_TRUE(page) << refusal_text(page);
    ASSERT_EQ(page->size(), 2u);
    EXPECT_DOUBLE_EQ(page->front().balance, 21.0);  // 10 + 11, the newest (12) skipped
    EXPECT_DOUBLE_EQ(page->back().balance, 10.0);
    auto past = banking::list_bank_register(b.db(), b.bank_a, 2, 3);
    ASSERT_TRUE(past) << refusal_text(past);
    EXPECT_TRUE(past->empty());
    EXPECT_EQ(refusal_text(banking::list_bank_register(b.db(), 999, 5, 1)), "Not found: bank account 999 not found");
}
