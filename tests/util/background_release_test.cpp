// Values handed over for freeing are freed, each once, in the order given,
// on a thread other than the caller's; the caller's object is left empty.
#include "util/background_release.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct FreedLog {
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
};

// Notes its number and thread in the log when freed (once, however moved).
struct Noted {
    std::shared_ptr<FreedLog> log;
    int number = 0;
    std::vector<int> payload;
    Noted(std::shared_ptr<FreedLog> l, int n) : log(std::move(l)), number(n), payload(1000, n) {}
    Noted(Noted&&) = default;
    ~Noted() {
        if (!log) return;
        std::lock_guard lock(log->mutex);
        log->order.push_back(number);
        log->threads.push_back(std::this_thread::get_id());
    }
};

TEST(BackgroundRelease, FreesEachValueOnceInOrderOffTheCallersThread) {
    auto log = std::make_shared<FreedLog>();
    for (int n = 1; n <= 5; ++n) {
        Noted value(log, n);
        qv::util::release_in_background(std::move(value));
        EXPECT_FALSE(value.log);  // moved from: the caller's object frees nothing
        EXPECT_TRUE(value.payload.empty());
    }
    qv::util::wait_for_background_release();
    std::lock_guard lock(log->mutex);
    EXPECT_EQ(log->order, (std::vector<int>{1, 2, 3, 4, 5}));
    for (std::thread::id t : log->threads) EXPECT_NE(t, std::this_thread::get_id());
}

}  // namespace
