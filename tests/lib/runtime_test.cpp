#include "lib/runtime.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace qv::lib {
namespace {

TEST(Runtime, PoolRunsTasksOnWorkersSideBySide) {
    EXPECT_GE(worker_count(), 2u);
    EXPECT_LE(worker_count(), 8u);

    // Two tasks that each wait for the other can only finish if they run at
    // the same time on two workers.
    std::promise<void> a_started, b_started;
    auto a_seen = a_started.get_future().share();
    auto b_seen = b_started.get_future().share();
    std::promise<std::thread::id> a_done, b_done;
    auto a_id = a_done.get_future();
    auto b_id = b_done.get_future();
    spawn([&] {
        a_started.set_value();
        b_seen.wait();
        a_done.set_value(std::this_thread::get_id());
    });
    spawn([&] {
        b_started.set_value();
        a_seen.wait();
        b_done.set_value(std::this_thread::get_id());
    });
    ASSERT_EQ(a_id.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    ASSERT_EQ(b_id.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_NE(a_id.get(), std::this_thread::get_id());
}

TEST(Runtime, PostToMainUsesTheInstalledPosterElseRunsInPlace) {
    // Headless: runs at once on the calling thread.
    std::thread::id ran_on;
    post_to_main([&] { ran_on = std::this_thread::get_id(); });
    EXPECT_EQ(ran_on, std::this_thread::get_id());

    // With a poster: queued for the "main loop" below, never run in place.
    std::mutex m;
    std::condition_variable cv;
    std::vector<MainThreadTask> queue;
    set_main_thread_poster([&](MainThreadTask fn) {
        std::lock_guard lock(m);
        queue.push_back(std::move(fn));
        cv.notify_one();
    });
    std::thread::id settled_on;
    spawn([&] { post_to_main([&] { settled_on = std::this_thread::get_id(); }); });
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return !queue.empty(); }));
    }
    set_main_thread_poster(nullptr);
    EXPECT_EQ(settled_on, std::thread::id());  // not run by the worker
    queue.front()();
    EXPECT_EQ(settled_on, std::this_thread::get_id());
}

}  // namespace
}  // namespace qv::lib
