// Background steps go on while commands hold the connection lock back to
// back (each step takes its turn between two holds), stop when the company
// closes with steps still to do, and run again when woken after they ended.
#include "db/background_steps.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
    auto db = *open_company_database(":memory:");
    counted = 0;
    left = 20;
    std::atomic<bool> stop{false};
    // Searches one after another, each holding the lock 2 ms, asking again
    // the moment it lets go.
    std::thread searches([&] {
        while (!stop) {
            auto g = lock_connection(*db);
            std::this_thread::sleep_for(2ms);
        }
    });
    std::this_thread::sleep_for(10ms);
    db->shared_state<CountedSteps>().wake(*db);
    EXPECT_TRUE(within(20s, [] { return counted.load() >= 20; })) << counted.load() << " steps of 20";
    stop = true;
    searches.join();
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

}  // namespace
}  // namespace qv::db
