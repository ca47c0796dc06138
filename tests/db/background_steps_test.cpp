// Background steps go on while commands hold the connection lock back to
// back (each step takes its turn between two holds), stop when the company
// closes with steps still to do, and run again when woken after they ended.
#include "db/background_steps.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "db/connection.hpp"

namespace qv::db {
namespace {

using namespace std::chrono_literals;

// Steps counted on a counter of the test's; `left` steps before it is done.
std::atomic<int> counted{0};
std::atomic<int> left{0};

bool count_step(Connection&) {
    ++counted;
    return --left > 0;
}

struct CountedSteps : BackgroundSteps {
    CountedSteps() : BackgroundSteps(count_step, 5ms) {}
};
struct RestedSteps : BackgroundSteps {
    RestedSteps() : BackgroundSteps(count_step, 5ms, Start::AfterRest) {}
};

// Waits up to `most` for `done`.
template <class Done>
bool within(std::chrono::milliseconds most, Done done) {
    const auto until = std::chrono::steady_clock::now() + most;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(BackgroundSteps, GoOnWhileCommandsHoldTheLockBackToBack) {
    for (const bool rested : {false, true}) {
        SCOPED_TRACE(rested ? "after a rest" : "after the pause");
        auto db = *open_company_database(":memory:");
        counted = 0;
        left = 20;
        std::atomic<bool> stop{false};
        // Searches one after another, each holding the lock 2 ms, asking
        // again the moment it lets go: the lock never rests.
        std::thread searches([&] {
            while (!stop) {
                auto g = lock_connection(*db);
                std::this_thread::sleep_for(2ms);
            }
        });
        std::this_thread::sleep_for(10ms);
        if (rested)
            db->shared_state<RestedSteps>().wake(*db);
        else
            db->shared_state<CountedSteps>().wake(*db);
        EXPECT_TRUE(within(20s, [] { return counted.load() >= 20; })) << counted.load() << " steps of 20";
        stop = true;
        searches.join();
    }
}

// Steps that start after a rest come between the bursts of commands (a
// screen's calls), never between two commands of one burst; steps after the
// pause alone do.
std::atomic<bool> in_burst{false};
std::atomic<int> in_burst_steps{0};

bool burst_step(Connection&) {
    ++counted;
    if (in_burst) ++in_burst_steps;
    return --left > 0;
}

// A step after a rest of 30 ms; steps 5 ms apart whoever holds the lock.
struct RestedBurstSteps : BackgroundSteps {
    RestedBurstSteps() : BackgroundSteps(burst_step, 30ms, Start::AfterRest) {}
};
struct PausedBurstSteps : BackgroundSteps {
    PausedBurstSteps() : BackgroundSteps(burst_step, 5ms) {}
};

TEST(BackgroundSteps, AfterARestNoStepComesBetweenTheCommandsOfABurst) {
    for (const bool rested : {false, true}) {
        SCOPED_TRACE(rested ? "after a rest" : "after the pause");
        auto db = *open_company_database(":memory:");
        counted = 0;
        in_burst_steps = 0;
        left = rested ? 6 : 40;
        std::atomic<bool> stop{false};
        // Bursts of eight commands of 2 ms each, one asking the moment the
        // one before lets go, 60 ms apart.
        std::thread screens([&] {
            while (!stop) {
                in_burst = true;
                for (int k = 0; k < 8; ++k) {
                    auto g = lock_connection(*db);
                    std::this_thread::sleep_for(2ms);
                }
                in_burst = false;
                std::this_thread::sleep_for(60ms);
            }
        });
        std::this_thread::sleep_for(5ms);
        if (rested)
            db->shared_state<RestedBurstSteps>().wake(*db);
        else
            db->shared_state<PausedBurstSteps>().wake(*db);
        const int steps = rested ? 6 : 40;
        EXPECT_TRUE(within(20s, [&] { return counted.load() >= steps; })) << counted.load() << " steps of " << steps;
        stop = true;
        screens.join();
        // One at most after a rest: a loaded machine may put the burst's
        // thread aside between two of its commands for longer than the rest.
        if (rested)
            EXPECT_LE(in_burst_steps.load(), 1);
        else
            EXPECT_GE(in_burst_steps.load(), 2);  // the fault the rest mends
    }
}

TEST(BackgroundSteps, StopWhenTheCompanyClosesAndRunAgainWhenWoken) {
    {
        auto db = *open_company_database(":memory:");
        counted = 0;
        left = 1'000'000;  // never done
        db->shared_state<CountedSteps>().wake(*db);
        EXPECT_TRUE(within(20s, [] { return counted.load() >= 3; }));
    }  // closes with steps left: the state's thread ends with it
    auto db = *open_company_database(":memory:");
    counted = 0;
    left = 2;
    auto& steps = db->shared_state<CountedSteps>();
    steps.wake(*db);
    EXPECT_TRUE(within(20s, [] { return counted.load() == 2; }));
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(counted.load(), 2);  // done: no step more until woken
    left = 3;
    steps.wake(*db);
    EXPECT_TRUE(within(20s, [] { return counted.load() == 5; }));
}

// One step that makes a command wait for the lock (a thread of its own
// asking for it), then asks `waited` until it says so: how long that took.
std::atomic<std::int64_t> told_after_ms{-1};
std::thread told_command;  // joined by the test

bool told_step(Connection&, const BackgroundSteps::Waited& waited, Database& db) {
    const auto start = std::chrono::steady_clock::now();
    told_command = std::thread([&db] { auto g = lock_connection(db); });
    const auto until = start + 20s;
    while (!waited() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    told_after_ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    return false;
}

Database* told_db = nullptr;
struct ToldSteps : BackgroundSteps {
    ToldSteps() : BackgroundSteps([](Connection& c, const Waited& w) { return told_step(c, w, *told_db); }, 5ms) {}
};

// A step is told of a waiting command at once when it had its turn at once,
// and only once it has run as long as it waited for its turn (up to 60 ms)
// when a command held the lock meanwhile (the work's share behind long
// commands).
TEST(BackgroundSteps, AStepIsToldOfAWaitingCommandOnceItHasRunAsLongAsItWaited) {
    for (const auto held : {0ms, 200ms}) {
        SCOPED_TRACE(held.count());
        auto db = *open_company_database(":memory:");
        told_db = db.get();
        told_after_ms = -1;
        {
            auto g = lock_connection(*db);
            db->shared_state<ToldSteps>().wake(*db);
            std::this_thread::sleep_for(held);
        }
        ASSERT_TRUE(within(30s, [] { return told_after_ms.load() >= 0; }));
        EXPECT_LT(told_after_ms.load(), 20000) << "never told";
        if (held > 0ms) {
            EXPECT_GE(told_after_ms.load(), 55);  // as long as it waited, up to 60 ms
        }
        told_command.join();  // it has the lock once the step lets it go
    }
}


// A step that plans its own end is told of a waiting command at once
// (`asked`), whatever its share, and when that share ends (`share_ends`,
// from which `waited` says so too): after 200 ms behind a command, 60 ms
// from when it took the lock.
struct TurnSeen {
    std::int64_t asked_after_ms = -1;   // from the command's ask to `asked`
    std::int64_t share_ms = -1;         // from the step's start to share_ends
    bool waited_before_share = false;   // `waited` said so before the share ended
    bool waited_after_share = false;    // and once it had
};
TurnSeen turn_seen;
std::atomic<bool> turn_done{false};

bool turn_step(Connection&, const BackgroundSteps::Turn& turn, Database& db) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    TurnSeen seen;
    seen.share_ms = std::chrono::duration_cast<std::chrono::milliseconds>(turn.share_ends - start).count();
    told_command = std::thread([&db] { auto g = lock_connection(db); });
    const auto asked_from = clock::now();
    while (!turn.asked() && clock::now() < start + 20s) std::this_thread::sleep_for(1ms);
    seen.asked_after_ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - asked_from).count();
    while (clock::now() < turn.share_ends - 5ms) {
        seen.waited_before_share = seen.waited_before_share || turn.waited();
        std::this_thread::sleep_for(1ms);
    }
    std::this_thread::sleep_until(turn.share_ends + 1ms);
    seen.waited_after_share = turn.waited();
    turn_seen = seen;
    turn_done = true;
    return false;
}

struct TurnSteps : BackgroundSteps {
    TurnSteps() : BackgroundSteps([](Connection& c, const Turn& t) { return turn_step(c, t, *told_db); }, 5ms) {}
};

TEST(BackgroundSteps, AStepThatPlansItsEndIsToldOfAnAskAtOnceAndOfItsShare) {
    auto db = *open_company_database(":memory:");
    told_db = db.get();
    turn_done = false;
    {
        auto g = lock_connection(*db);
        db->shared_state<TurnSteps>().wake(*db);
        std::this_thread::sleep_for(200ms);
    }
    ASSERT_TRUE(within(30s, [] { return turn_done.load(); }));
    EXPECT_GE(turn_seen.share_ms, 55);
    EXPECT_LE(turn_seen.share_ms, 61);
    EXPECT_LT(turn_seen.asked_after_ms, 40) << "a waiting command is seen before the share ends";
    EXPECT_FALSE(turn_seen.waited_before_share);
    EXPECT_TRUE(turn_seen.waited_after_share);
    told_command.join();
}

}  // namespace
}  // namespace qv::db
