// The accounts' running balances in paused write batches: the posting
// functions leave the moves of pending lines to the batch's flush, and after
// every commit each balance must be exactly what the same units give when
// nothing is paused (the units joined to an outer transaction), and agree to
// the cent with the account's lines.
#include "db/ledger_totals.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "db/write_batch.hpp"
#include "models/ledger/journal_entry.hpp"
#include "services/ledger/journal_entries.hpp"
#include "services/ledger/posting.hpp"
#include "support/company_db.hpp"
#include "support/ledger_company.hpp"
#include "util/money.hpp"

namespace qv::db {
namespace {

struct BalancesSeen {
    std::map<std::int64_t, double> stored;             // accounts.current_balance
    std::map<std::int64_t, std::int64_t> lines_cents;  // the account's lines, debit minus credit
    int units = 0, failed = 0;
};

BalancesSeen balances_read(Database& db, BalancesSeen seen) {
    auto g = lock_connection(db);
    auto stored = g->query_all("SELECT id, current_balance FROM accounts ORDER BY id", [](Stmt& s) {
        return std::pair<std::int64_t, double>(s.get_int64(0), s.get_double(1));
    });
    EXPECT_TRUE(stored);
    if (stored)
        for (const auto& [id, b] : *stored) seen.stored[id] = b;
    auto lines = g->query_all("SELECT account_id, debit_amount, credit_amount FROM journal_entry_lines", [](Stmt& s) {
        return std::pair<std::int64_t, std::int64_t>(s.get_int64(0), to_cents(s.get_double(1)) - to_cents(s.get_double(2)));
    });
    EXPECT_TRUE(lines);
    if (lines)
        for (const auto& [id, c] : *lines) seen.lines_cents[id] += c;
    return seen;
}

// Rounds of units (post, repost, reverse, delete a document's entries, move
// an entry's date), some failing after they wrote, each round one batch: its
// own (paused) or joined to an outer transaction (not paused).
BalancesSeen balances_scenario(Database& db, unsigned seed, bool paused) {
    BalancesSeen seen;
    std::mt19937 rng(seed);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    std::vector<std::int64_t> accounts;
    {
        auto g = lock_connection(db);
        auto ids = g->query_all("SELECT id FROM accounts ORDER BY id LIMIT 8", [](Stmt& s) { return s.get_int64(0); });
        EXPECT_TRUE(ids);
        if (ids) accounts = *ids;
    }
    if (accounts.size() < 8) return seen;
    const std::vector<std::string> dates = {"2025-01-05", "2025-03-15", "2025-06-30", "2025-09-01"};
    auto amount = [&] { return static_cast<double>(1 + pick(40000)) / 100.0; };
    auto random_lines = [&] {
        const double a = amount(), b = amount();
        // Two lines on one account now and then: an entry's lines need not
        // name distinct accounts.
        const std::int64_t first = accounts[pick(accounts.size())];
        return std::vector<models::JournalEntryLine>{
            test::line(first, a + b, 0, 1), test::line(pick(3) ? accounts[pick(accounts.size())] : first, 0, a, 2),
            test::line(accounts[pick(accounts.size())], 0, b, 3)};
    };
    std::vector<std::int64_t> entries;
    std::int64_t number = 0, source = 0;
    auto post = [&]() -> Status {
        auto e = test::entry("P-" + std::to_string(++number), dates[pick(dates.size())], random_lines());
        e.source_type = "bench_doc";
        e.source_id = ++source;
        auto id = ledger::post_new_journal_entry(db, e);
        if (!id) return fail(id.error());
        entries.push_back(*id);
        return {};
    };
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(post());
    for (int round = 0; round < 10; ++round) {
        auto units = [&]() -> Status {
            WriteBatch batch(db, std::chrono::milliseconds(600'000), true);
            const int count = 3 + static_cast<int>(pick(8));
            for (int u = 0; u < count; ++u) {
                // Half the time one of the last few entries or documents,
                // often written in this same batch (pending when paused).
                const bool recent = pick(2) == 0;
                const std::size_t back = pick(4);
                const std::int64_t id = entries.empty()                ? 0
                                        : recent && back < entries.size() ? entries[entries.size() - 1 - back]
                                                                           : entries[pick(entries.size())];
                const std::int64_t document =
                    recent && static_cast<std::int64_t>(back) < source ? source - static_cast<std::int64_t>(back)
                                                                         : 1 + static_cast<std::int64_t>(pick(source));
                const std::string date = dates[pick(dates.size())];
                const bool fails = pick(6) == 0;
                const std::size_t what = pick(7);
                auto result = batch.unit([&]() -> Status {
                    switch (what) {
                        case 0:
                        case 1:
                            if (auto r = post(); !r) return r;
                            break;
                        case 2:
                        case 3: {  // a document's repost: a line kept in place, the others new
                            auto stored = ledger::load_journal_entry(db, id);
                            if (!stored) break;
                            auto wanted = *stored;
                            auto fresh = random_lines();
                            if (what == 3) {  // two lines: one fewer than stored
                                fresh[1].credit_amount = fresh[0].debit_amount;
                                fresh.pop_back();
                            }
                            if (!wanted.lines.empty()) fresh[0].id = wanted.lines[0].id;
                            wanted.lines = fresh;
                            (void)ledger::rewrite_journal_entry(db, wanted);
                            break;
                        }
                        case 4:
                            if (auto r = ledger::post_manual_reversal(db, id, date, std::nullopt); r)
                                entries.push_back(*r);
                            break;
                        case 5:
                            (void)ledger::delete_source_entries(db, "bench_doc", document);
                            break;
                        case 6:
                            (void)batch.conn().execute("UPDATE journal_entries SET entry_date = ?1 WHERE id = ?2",
                                                       date, id);
                            break;
                    }
                    if (fails) return fail(AppError::validation("this unit fails after writing"));
                    return {};
                });
                ++seen.units;
                if (!result) ++seen.failed;
            }
            return batch.commit();
        };
        const Status done = paused ? units() : with_transaction(db, [&](Connection&) { return units(); });
        EXPECT_TRUE(done) << "round " << round;
        auto g = lock_connection(db);
        auto marks = g->query_row("SELECT COUNT(*) FROM qv_perf_ledger_totals_pending",
                                  [](Stmt& s) { return s.get_int64(0); });
        EXPECT_TRUE(marks && *marks == 0) << "the pause ends with its batch";
    }
    return balances_read(db, std::move(seen));
}

class LedgerTotalsBalances : public ::testing::TestWithParam<unsigned> {};

TEST_P(LedgerTotalsBalances, PausedBatchesLeaveTheBalancesOfUnpausedOnes) {
    test::CompanyDb paused_company, plain_company;
    const BalancesSeen paused = balances_scenario(paused_company.db(), GetParam(), true);
    const BalancesSeen plain = balances_scenario(plain_company.db(), GetParam(), false);
    ASSERT_FALSE(HasFailure());
    EXPECT_GT(paused.units, 40);
    EXPECT_GT(paused.failed, 2);
    EXPECT_EQ(paused.units, plain.units);
    ASSERT_EQ(paused.stored.size(), plain.stored.size());
    int moved = 0;
    for (const auto& [id, balance] : plain.stored) {
        const auto it = paused.stored.find(id);
        ASSERT_NE(it, paused.stored.end()) << "account " << id;
        EXPECT_EQ(it->second, balance) << "account " << id;  // the same double, not only the same cents
        const auto lines = paused.lines_cents.find(id);
        EXPECT_EQ(to_cents(it->second), lines == paused.lines_cents.end() ? 0 : lines->second) << "account " << id;
        moved += balance != 0.0;
    }
    EXPECT_GT(moved, 4);
}

INSTANTIATE_TEST_SUITE_P(Seeds, LedgerTotalsBalances, ::testing::Values(1u, 2u, 3u));

}  // namespace
}  // namespace qv::db
