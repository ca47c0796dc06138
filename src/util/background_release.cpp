/*
 * Destroys handed-over values on one thread that starts with the first of them. Callers push under
 * the mutex and signal wake_; the loop pops one value at a time, destroys it and signals done_.
 * The counts handed_ and freed_ tell a waiter when its part of the queue is gone.
 */
#include "util/background_release.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace qv::util {

namespace {

class ReleaseWorker {
public:
    ~ReleaseWorker() {
        {
            // Set under the mutex, so the loop can't miss it between testing its condition and
            // falling asleep.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void hand(std::unique_ptr<detail::ReleasedValue> value) {
        std::unique_lock lock(mutex_);
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { loop(); });
            } catch (const std::system_error&) {
                lock.unlock();
                // handed_ stays as it was, since freed_ won't rise for this value and wait() would
                // hang.
                value.reset();  // no worker: freed here
                return;
            }
        }
        queue_.push_back(std::move(value));
        ++handed_;
        lock.unlock();
        wake_.notify_all();
    }

    void wait() {
        std::unique_lock lock(mutex_);
        // Fixed at entry: with handed_ at 5, the wait ends once freed_ reaches 5, however many
        // values follow.
        const unsigned long long target = handed_;
        done_.wait(lock, [&] { return freed_ >= target; });
    }

private:
    void loop() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, nothing left
            std::unique_ptr<detail::ReleasedValue> value = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            // Runs unlocked, so a slow destructor doesn't block hand().
            value.reset();
            lock.lock();
            ++freed_;
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<std::unique_ptr<detail::ReleasedValue>> queue_;
    unsigned long long handed_ = 0, freed_ = 0;
    bool stopping_ = false;
    std::thread thread_;  // last: started after the rest, joined before it goes
};

ReleaseWorker& release_worker() {
    static ReleaseWorker worker;
    return worker;
}

}  // namespace

namespace detail {

void hand_to_release_worker(std::unique_ptr<ReleasedValue> value) { release_worker().hand(std::move(value)); }

}  // namespace detail

void wait_for_background_release() { release_worker().wait(); }

}  // namespace qv::util
