// An account of more lines than are held at once is held in steps: a page
// asked at a step keeps the rest and is the one pass's, every step leaves the held lines of the
// entries it reached right (day sums and full-text rows included) while the
// books change between steps, and the last step leaves exactly the lines a
// hold at once writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "db/connection.hpp"
#include "services/banking/register_keys_refresh.hpp"
#include "services/banking/register_view.hpp"
#include "support/register_books.hpp"
#include "support/register_key_checks.hpp"
#include "support/register_keys_limits.hpp"
#include "support/register_random_books.hpp"

using namespace qv;
using qv::test::RegisterBooks;

namespace {

// Every held line, each column, in the register's order.
std::string held_rows(RegisterBooks& b) {
    return b.scalar_text(
        "SELECT COALESCE(group_concat(x, char(10)), '') FROM (SELECT account_id || '|' || day || '|' || "
        "entry_id || '|' || line_id || '|' || debit || '|' || credit || '|' || num_key || '|' || payee_key || '|' || "
        "memo || '|' || category || '|' || " + test::kHeldSearchText + " || '|' || own_text || '|' || day_cents || "
        "'|' || printf('%.17g', day_rest) AS x FROM " + test::kHeldLinesWithTexts +
        " ORDER BY account_id, day, entry_id, line_id)");
}

// The held lines as holding both accounts at once from none writes them.
std::string held_at_once(RegisterBooks& b) {
    test::RegisterKeysLimitsFor limits({1000000, 1000000});
    b.exec("DELETE FROM qv_perf_regkeys_accounts; DELETE FROM qv_perf_regkeys_lines; DELETE FROM "
           "qv_perf_regkeys_mark; INSERT INTO qv_perf_regkeys_text (qv_perf_regkeys_text) VALUES ('delete-all')");
    auto g = db::lock_connection(b.db());
    EXPECT_TRUE(banking::refresh_register_keys(g.conn(), b.checking));
    EXPECT_TRUE(banking::refresh_register_keys(g.conn(), b.savings_ledger));
    return held_rows(b);
}

std::int64_t held_through(RegisterBooks& b, std::int64_t ledger) {
    return b.scalar_int("SELECT COALESCE(held_through, -1) FROM qv_perf_regkeys_accounts WHERE account_id = " +
                        std::to_string(ledger));
}

// Steps until no account is held in steps (at most `most`), the books
// edited by `between` after each.
template <class F>
int step_to_the_end(RegisterBooks& b, db::Connection& conn, int most, F between) {
    int steps = 0;
    while (banking::register_keys_building(conn)) {
        if (++steps > most) {
            ADD_FAILURE() << "still held in steps after " << most;
            break;
        }
        banking::step_register_keys(conn);
        between(steps);
        // Lines are held only of the entries the account's steps reached.
        const auto through = held_through(b, b.checking);
        if (through >= 0) {
            EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_lines WHERE account_id = " +
                                   std::to_string(b.checking) + " AND entry_id > " + std::to_string(through)),
                      0);
        }
    }
    return steps;
}

}  // namespace

TEST(RegisterKeysRefresh, AnAccountHeldInStepsAsTheBooksChangeEndsAsHeldAtOnce) {
    for (const std::uint32_t seed : {11u, 54u}) {
        const std::string books = "seed " + std::to_string(seed);
        SCOPED_TRACE(books);
        test::RegisterKeysLimitsFor limits({40, 7, 0});
        RegisterBooks b;
        test::shuffled_books(b, seed);
        test::edge_entries(b);
        // Held by this thread throughout: the steps are the test's own.
        auto g = db::lock_connection(b.db());
        // Bank B's few lines are held at once; bank A's many in steps.
        EXPECT_TRUE(banking::refresh_register_keys(g.conn(), b.savings_ledger));
        EXPECT_FALSE(banking::refresh_register_keys(g.conn(), b.checking));
        test::expect_pages_equal_the_pass(b, b.bank_b, books);
        EXPECT_EQ(held_through(b, b.savings_ledger), -1);
        EXPECT_EQ(held_through(b, b.checking), 0);
        EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_lines WHERE account_id = " +
                               std::to_string(b.checking)),
                  0);
        std::mt19937 rng(seed);
        const int steps = step_to_the_end(b, g.conn(), 200, [&](int step) {
            test::random_edit(b, rng, step % 11, step);
            test::expect_day_sums_in_step(b, books + ", step " + std::to_string(step));
            if (step == 6) {
                test::expect_text_index_in_step(b, books + ", mid-way");
                // The first page keeps the rest of the account's lines.
                test::expect_pages_equal_the_pass(b, b.bank_a, books + ", mid-way");
            }
        });
        EXPECT_EQ(steps, 6);
        EXPECT_EQ(held_through(b, b.checking), -1);
        test::expect_pages_equal_the_pass(b, b.bank_a, books + ", held in steps");
        test::expect_pages_equal_the_pass(b, b.bank_b, books + ", held in steps");
        test::expect_text_index_in_step(b, books + ", held in steps");
        test::expect_day_sums_in_step(b, books + ", held in steps");
        const std::string stepped = held_rows(b);
        EXPECT_EQ(stepped, held_at_once(b));
    }
}

// Rows of entries a step has not reached yet (written by hand: here the
// rows of a hold at once, the account then marked held through an entry
// mid-way) go, with their full-text rows, before the steps write those
// entries again: the steps end as a hold at once, one full-text row a line.
TEST(RegisterKeysRefresh, RowsOfEntriesNotYetHeldGoBeforeTheStepsWriteThem) {
    for (const std::int64_t per_step : {7, 1000}) {
        SCOPED_TRACE("per step " + std::to_string(per_step));
        RegisterBooks b;
        test::shuffled_books(b, 11u);
        const std::string at_once = held_at_once(b);
        const std::int64_t mid = b.scalar_int("SELECT entry_id FROM qv_perf_regkeys_lines WHERE account_id = " +
                                              std::to_string(b.checking) + " ORDER BY entry_id LIMIT 1 OFFSET 20");
        b.exec("UPDATE qv_perf_regkeys_accounts SET held_through = " + std::to_string(mid) + " WHERE account_id = " +
               std::to_string(b.checking));
        test::RegisterKeysLimitsFor limits({40, per_step, 0});
        auto g = db::lock_connection(b.db());
        const int steps = step_to_the_end(b, g.conn(), 200, [](int) {});
        EXPECT_GE(steps, 1);
        EXPECT_EQ(held_rows(b), at_once);
        test::expect_text_index_in_step(b, "stray rows");
        test::expect_day_sums_in_step(b, "stray rows");
        test::expect_pages_equal_the_pass(b, b.bank_a, "stray rows");
    }
}

// A change to most held lines while an account is held in steps (more lines
// than are held at once) starts every held account's steps again from none.
TEST(RegisterKeysRefresh, ManyChangedEntriesStartTheStepsAgain) {
    test::RegisterKeysLimitsFor limits({40, 30, 0});
    RegisterBooks b;
    test::shuffled_books(b, 77u);
    auto g = db::lock_connection(b.db());
    EXPECT_TRUE(banking::refresh_register_keys(g.conn(), b.savings_ledger));
    EXPECT_FALSE(banking::refresh_register_keys(g.conn(), b.checking));
    banking::step_register_keys(g.conn());
    ASSERT_GT(held_through(b, b.checking), 0);
    test::many_entries(b, "MANY-", 2500, "'2024-02-1' || (i % 10)", "'Harbor batch ' || i", {b.checking, 0, 1250},
                       {b.rent, 1250, 0});
    // Larger steps from here: the books hold 2,500 lines more.
    test::RegisterKeysLimitsFor larger({40, 400, 0});
    banking::step_register_keys(g.conn());
    // Both accounts from none, the first a step in.
    EXPECT_GE(held_through(b, b.savings_ledger), 0);
    const int steps = step_to_the_end(b, g.conn(), 400, [](int) {});
    EXPECT_GT(steps, 4);
    test::expect_pages_equal_the_pass(b, b.bank_a, "seed 77 and 2,500 more", {"", "harbor batch 1"});
    test::expect_text_index_in_step(b, "seed 77 and 2,500 more", {"harbor batch 1", "harbor"});
    const std::string stepped = held_rows(b);
    EXPECT_EQ(stepped, held_at_once(b));
}

// A step goes on run after run while it has time left: with time enough, one
// step holds the large account whole, as a hold at once would; with none,
// a step is one run; and once it has run its shorter time, a command
// waiting for the lock ends it after the run under way.
TEST(RegisterKeysRefresh, AStepHoldsRunsUntilItsTimeIsUp) {
    struct Case {
        std::int64_t step_ms, yield_ms;
        bool waited;    // a command waits for the lock throughout
        bool one_run;   // the step is one run (else it holds the account whole)
        std::int64_t share_ms = 0;  // the step's longest time at least
    };
    const Case cases[] = {{0, 0, false, true},
                          {600000, 600000, false, false},
                          {600000, 0, false, false},
                          {600000, 0, true, true},
                          {600000, 600000, true, false},
                          {0, 0, false, false, 600000},
                          {0, 600000, true, false, 600000},
                          {0, 0, true, true, 600000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.step_ms) + " / " + std::to_string(c.yield_ms) + (c.waited ? ", waited" : "") +
                     ", share " + std::to_string(c.share_ms));
        test::RegisterKeysLimitsFor limits({40, 7, c.step_ms, c.yield_ms});
        RegisterBooks b;
        test::shuffled_books(b, 54u);
        auto g = db::lock_connection(b.db());
        EXPECT_FALSE(banking::refresh_register_keys(g.conn(), b.checking));
        ASSERT_EQ(held_through(b, b.checking), 0);
        const bool more =
            banking::step_register_keys(g.conn(), [&] { return c.waited; }, std::chrono::milliseconds(c.share_ms));
        EXPECT_EQ(more, c.one_run);
        EXPECT_EQ(held_through(b, b.checking) == -1, !c.one_run);
        if (c.one_run) {
            EXPECT_GT(held_through(b, b.checking), 0);
        } else {
            EXPECT_EQ(held_rows(b), held_at_once(b));
            test::expect_pages_equal_the_pass(b, b.bank_a, "seed 54, one step");
        }
    }
}

// A step refused part way (here by a trigger of the test's own at the n-th
// row it writes of a kind: a line, an entry's day) changes nothing: the
// kept keys of both accounts, how far each is held and the connection's
// commit setting are as before it, the books' changes since are still to
// be held, and the steps then end as a hold at once. Inside a write of the
// caller's a step leaves the commit setting alone and goes with that write.
TEST(RegisterKeysRefresh, ARefusedStepLeavesTheKeptKeysAsTheyWere) {
    struct Case {
        const char* table;
        int at;            // refused at this row of the table the step writes
        bool in_a_write;   // the step runs inside a write of the caller's
    };
    const Case cases[] = {{"qv_perf_regkeys_lines", 1, false},
                          {"qv_perf_regkeys_lines", 5, false},
                          {"qv_perf_regkeys_lines", 8, false},
                          {"qv_perf_regkeys_entries", 3, false},
                          {"qv_perf_regkeys_lines", 5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " row " + std::to_string(c.at) + (c.in_a_write ? ", in a write" : ""));
        test::RegisterKeysLimitsFor limits({40, 7, 0});
        RegisterBooks b;
        test::shuffled_books(b, 54u);
        auto g = db::lock_connection(b.db());
        EXPECT_TRUE(banking::refresh_register_keys(g.conn(), b.savings_ledger));
        EXPECT_FALSE(banking::refresh_register_keys(g.conn(), b.checking));
        ASSERT_TRUE(banking::step_register_keys(g.conn()));
        ASSERT_TRUE(banking::step_register_keys(g.conn()));
        // Changes the next step holds first: a line of a held entry of each
        // account, and a new entry on the account held whole.
        std::mt19937 rng(c.at);
        test::random_edit(b, rng, 2, 1);
        test::random_edit(b, rng, 7, 2);
        const std::string rows = held_rows(b);
        const std::int64_t through = held_through(b, b.checking);
        const std::int64_t stale = b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_stale") +
                                   b.scalar_int("SELECT COUNT(*) FROM journal_entry_lines WHERE id > (SELECT "
                                                "MAX(through_line) FROM qv_perf_regkeys_mark)");
        ASSERT_GT(stale, 0);
        const std::int64_t sync = b.scalar_int("PRAGMA synchronous");
        b.exec(std::string("CREATE TEMP TABLE qv_test_seen (n INTEGER); INSERT INTO qv_test_seen VALUES (0); "
                           "CREATE TEMP TRIGGER qv_test_refuse AFTER INSERT ON main.") + c.table +
               " BEGIN UPDATE qv_test_seen SET n = n + 1; SELECT RAISE(ABORT, 'refused') WHERE (SELECT n FROM "
               "qv_test_seen) >= " + std::to_string(c.at) + "; END");
        if (c.in_a_write) b.exec("BEGIN");
        EXPECT_FALSE(banking::step_register_keys(g.conn()));
        if (c.in_a_write) b.exec("COMMIT");
        EXPECT_EQ(held_rows(b), rows);
        EXPECT_EQ(held_through(b, b.checking), through);
        EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_stale") +
                      b.scalar_int("SELECT COUNT(*) FROM journal_entry_lines WHERE id > (SELECT MAX(through_line) "
                                   "FROM qv_perf_regkeys_mark)"),
                  stale);
        EXPECT_EQ(b.scalar_int("PRAGMA synchronous"), sync);
        test::expect_text_index_in_step(b, "refused");
        b.exec("DROP TRIGGER temp.qv_test_refuse; DROP TABLE temp.qv_test_seen");
        if (c.in_a_write) b.exec("BEGIN");
        step_to_the_end(b, g.conn(), 200, [](int) {});
        if (c.in_a_write) b.exec("COMMIT");
        EXPECT_EQ(b.scalar_int("PRAGMA synchronous"), sync);
        test::expect_pages_equal_the_pass(b, b.bank_a, "refused, then held");
        test::expect_pages_equal_the_pass(b, b.bank_b, "refused, then held");
        EXPECT_EQ(held_rows(b), held_at_once(b));
    }
}

// A step holds the account it is told was asked for last while that one is
// held in steps, and leaves the others as they were; told none, or one not
// held in steps, it holds the account of the lowest id. Each account's
// pages are the pass's after the steps.
TEST(RegisterKeysRefresh, AStepHoldsTheAccountAskedForFirst) {
    test::RegisterKeysLimitsFor limits({20, 3, 0});
    RegisterBooks b;
    test::shuffled_books(b, 54u);
    // Savings large enough to be held in steps too.
    for (int i = 0; i < 30; ++i) {
        auto e = b.entry(i % 2 ? "deposit" : "withdrawal", 10.0 + i, b.sales, "2024-02-" + std::to_string(10 + i % 9));
        e.bank_account_id = b.bank_b;
        e.payee = "Harbor " + std::to_string(i);
        ASSERT_GT(b.create(e), 0);
    }
    auto g = db::lock_connection(b.db());
    for (const auto ledger : {b.checking, b.savings_ledger})
        ASSERT_FALSE(banking::refresh_register_keys(g.conn(), ledger));
    ASSERT_EQ(held_through(b, b.checking), 0);
    ASSERT_EQ(held_through(b, b.savings_ledger), 0);
    const std::int64_t lowest = std::min(b.checking, b.savings_ledger);
    struct Case {
        const char* name;
        std::optional<std::int64_t> first;
        std::int64_t held;  // the account the step holds
    };
    const Case cases[] = {{"savings", b.savings_ledger, b.savings_ledger},
                          {"checking", b.checking, b.checking},
                          {"savings again", b.savings_ledger, b.savings_ledger},
                          {"none", std::nullopt, lowest},
                          {"an account not held", b.sales, lowest}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t other = c.held == b.checking ? b.savings_ledger : b.checking;
        const std::int64_t held_before = held_through(b, c.held), other_before = held_through(b, other);
        ASSERT_GE(held_before, 0);
        ASSERT_TRUE(banking::step_register_keys(g.conn(), {}, std::chrono::milliseconds(0), c.first));
        EXPECT_GT(held_through(b, c.held), held_before);
        EXPECT_EQ(held_through(b, other), other_before);
    }
    test::expect_pages_equal_the_pass(b, b.bank_a, "after the steps", {"", "harbor"});
    test::expect_pages_equal_the_pass(b, b.bank_b, "after the steps", {"", "harbor"});
}
