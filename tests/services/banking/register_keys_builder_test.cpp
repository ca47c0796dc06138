// The company's builder holds a large account's lines on its own thread, in
// steps taken in turn with the commands, until they are kept whole; a
// company closed while its builder runs waits for the step under way and
// closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "services/banking/register_keys_builder.hpp"
#include "services/banking/register_keys_refresh.hpp"
#include "services/banking/register_view.hpp"
#include "support/register_books.hpp"
#include "support/register_key_checks.hpp"
#include "support/register_keys_limits.hpp"
#include "support/register_random_books.hpp"
#include "support/time_bound.hpp"

using namespace qv;
using qv::test::RegisterBooks;

namespace {

bool building(RegisterBooks& b) {
    auto g = db::lock_connection(b.db());
    return banking::register_keys_building(g.conn());
}

// Bank A's lines (more than are held at once) held in steps from none by
// the company's builder, as the books' own refresh starts them when a
// change reaches most kept lines.
void hold_in_background(RegisterBooks& b) {
    auto g = db::lock_connection(b.db());
    EXPECT_FALSE(banking::refresh_register_keys(g.conn(), b.checking));
    EXPECT_TRUE(banking::register_keys_building(g.conn()));
    banking::hold_register_keys_in_background(b.db(), b.checking);
}

}  // namespace

TEST(RegisterKeysBuilder, HoldsALargeAccountInTheBackground) {
    test::RegisterKeysLimitsFor limits({40, 5});
    RegisterBooks b;
    test::shuffled_books(b, 11u);
    hold_in_background(b);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (building(b) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(building(b));
    const std::string checking = std::to_string(b.checking);
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_accounts WHERE held_through IS NULL AND account_id = " +
                           checking),
              1);
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM qv_perf_regkeys_lines WHERE account_id = " + checking),
              b.scalar_int("SELECT COUNT(*) FROM journal_entry_lines jel JOIN journal_entries je ON je.id = "
                           "jel.journal_entry_id WHERE je.is_posted = 1 AND jel.account_id = " + checking));
    test::expect_pages_equal_the_pass(b, b.bank_a, "held in the background");
    test::expect_day_sums_in_step(b, "held in the background");
}

TEST(RegisterKeysBuilder, ACompanyClosesWhileItsBuilderRuns) {
    test::RegisterKeysLimitsFor limits({40, 1});
    for (int round = 0; round < 3; ++round) {
        RegisterBooks b;
        test::shuffled_books(b, 54u);
        {
            // Held across the call, the lock keeps the builder from its first
            // step, so it is surely still running when this looks.
            auto g = db::lock_connection(b.db());
            hold_in_background(b);
            EXPECT_TRUE(banking::register_keys_building(g.conn()));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(round * 15));
    }
}

// While the builder holds an account the connection checkpoints less often
// than it did, and once the steps run out the threshold it had is back
// (one another job raised further, or none, is left as it was).
TEST(RegisterKeysBuilder, TheCheckpointThresholdIsBackOnceTheAccountIsHeld) {
    // One run of 3 lines a step: many steps, and pauses between them.
    test::RegisterKeysLimitsFor limits({40, 3, 0});
    for (const std::int64_t before : {1000, 20000, 0}) {
        SCOPED_TRACE("threshold " + std::to_string(before));
        RegisterBooks b;
        test::shuffled_books(b, 11u);
        b.exec("PRAGMA wal_autocheckpoint = " + std::to_string(before));
        std::int64_t most = before;
        {
            // The first step runs once this lets go of the lock.
            auto g = db::lock_connection(b.db());
            hold_in_background(b);
        }
        // Asked for again at once, the lock comes to this loop as each step
        // lets go of it (it is taken in turn), so a look falls between every
        // two steps however long a loaded machine makes a step; the builder
        // goes on, since it is next in turn while the loop looks.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            auto g = db::lock_connection(b.db());
            if (!banking::register_keys_building(g.conn()) || std::chrono::steady_clock::now() >= until) break;
            auto now = g->query_row("PRAGMA wal_autocheckpoint", [](db::Stmt& st) { return st.get_int64(0); });
            ASSERT_TRUE(now);
            most = std::max(most, *now);
        }
        ASSERT_FALSE(building(b));
        EXPECT_EQ(b.scalar_int("PRAGMA wal_autocheckpoint"), before);
        EXPECT_EQ(most, before == 1000 ? 2048 : before);
        test::expect_pages_equal_the_pass(b, b.bank_a, "held in the background");
    }
}

// Behind commands back to back (each holding the lock 25 ms and asking for
// it again at once) the builder still takes its turns and holds the account,
// and no command waits for the lock much longer than a step.
TEST(RegisterKeysBuilder, HoldsBehindCommandsBackToBack) {
    // Runs of one line: a step gives way within a run of the moment it may.
    test::RegisterKeysLimitsFor limits({40, 1});
    RegisterBooks b;
    test::shuffled_books(b, 54u);
    test::many_entries(b, "MANY-", 2000, "'2024-02-1' || (i % 10)", "'Harbor batch ' || i", {b.checking, 0, 1250},
                       {b.rent, 1250, 0});
    hold_in_background(b);
    using clock = std::chrono::steady_clock;
    clock::duration longest{};
    int commands = 0;
    const auto until = clock::now() + std::chrono::seconds(60);
    for (bool more = true; more && clock::now() < until; ++commands) {
        const auto asked = clock::now();
        auto g = db::lock_connection(b.db());
        longest = std::max(longest, clock::now() - asked);
        more = banking::register_keys_building(g.conn());
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_FALSE(building(b)) << commands << " commands";
    // Commands did come between the steps (on a loaded machine a step's
    // share grows with its wait for the lock, so there may be few).
    EXPECT_GE(commands, 2);
    // A step's share is as long as the command before it (25 ms), and its
    // last run and commit: far below the 400 ms a step may take alone.
    EXPECT_LT(longest, test::time_bound(std::chrono::milliseconds(300)));
    test::expect_pages_equal_the_pass(b, b.bank_a, "held behind commands");
    test::expect_day_sums_in_step(b, "held behind commands");
}

// A searched page asked while nothing of a large account is kept waits for
// its lines to be kept, taking the steps itself, and lets go of the lock
// between two of them: saves asked meanwhile (postings into the account)
// are made between the steps, none waiting much longer than a step; the
// page answers, and the pages after it are the pass's, the saves in them.
TEST(RegisterKeysBuilder, APageWaitingForTheKeepingLetsSavesInBetweenItsSteps) {
    // Runs of one line, one run a step: many steps.
    test::RegisterKeysLimitsFor limits({40, 1, 0});
    RegisterBooks b;
    test::shuffled_books(b, 54u);
    test::many_entries(b, "MANY-", 600, "'2024-02-1' || (i % 10)", "'Harbor batch ' || i", {b.checking, 0, 1250},
                       {b.rent, 1250, 0});
    std::atomic<bool> done{false};
    Result<std::vector<models::BankRegisterLine>> page = std::vector<models::BankRegisterLine>{};
    std::thread reader([&] {
        page = banking::list_bank_register_matching(b.db(), b.bank_a, test::register_query("payee", "asc", "harbor"),
                                                    10, 0);
        done = true;
    });
    using clock = std::chrono::steady_clock;
    clock::duration longest{};
    int saves = 0, between = 0;  // between: made with some of the lines kept, not all
    const auto until = clock::now() + std::chrono::seconds(60);
    while (!done && clock::now() < until) {
        const auto asked = clock::now();
        auto e = b.entry("check", 10.0 + saves, b.rent, "2024-03-0" + std::to_string(1 + saves % 9));
        e.payee = "Harbor save " + std::to_string(saves);
        ASSERT_GT(b.create(e), 0);
        longest = std::max(longest, clock::now() - asked);
        ++saves;
        if (test::kept_through(b, b.checking) > 0) ++between;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    reader.join();
    ASSERT_TRUE(page) << format_app_error(page.error());
    EXPECT_FALSE(building(b));
    EXPECT_GE(between, 2) << saves << " saves, made while the page waited for the keeping";
    EXPECT_LT(longest, test::time_bound(std::chrono::milliseconds(300)));
    test::expect_pages_equal_the_pass(b, b.bank_a, "kept by a page, saves between its steps", {"", "harbor"});
    test::expect_day_sums_in_step(b, "kept by a page, saves between its steps");
}
