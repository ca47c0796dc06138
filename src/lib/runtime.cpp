#include "lib/runtime.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <openssl/crypto.h>

namespace qv::lib {

namespace {

class WorkerPool {
public:
    explicit WorkerPool(std::size_t n) {
        workers_.reserve(n);
        for (std::size_t i = 0; i < n; ++i) workers_.emplace_back([this] { run(); });
    }

    ~WorkerPool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            queue_.clear();
        }
        ready_.notify_all();
        for (auto& w : workers_)
            if (w.joinable()) w.join();
    }

    // Takes no task any more, drops those not started, and waits `limit` at
    // most for the running ones; joins the workers once none runs.
    bool end(std::chrono::milliseconds limit) {
        {
            std::unique_lock lock(mutex_);
            stopping_ = true;
            queue_.clear();
            ready_.notify_all();
            if (!idle_.wait_for(lock, limit, [this] { return running_ == 0; })) return false;
        }
        for (auto& w : workers_)
            if (w.joinable()) w.join();
        return true;
    }

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void push(std::function<void()> task) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            queue_.push_back(std::move(task));
        }
        ready_.notify_one();
    }

    std::size_t size() const { return workers_.size(); }

private:
    void run() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (stopping_) return;
                task = std::move(queue_.front());
                queue_.pop_front();
                ++running_;
            }
            task();
            task = nullptr;  // what it holds goes before it counts as ended
            std::lock_guard lock(mutex_);
            if (--running_ == 0) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable idle_;  // running_ came down to 0
    std::size_t running_ = 0;       // tasks taken and not ended, under mutex_
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

std::size_t pool_size() {
    const std::size_t hw = std::thread::hardware_concurrency();
    return std::clamp<std::size_t>(hw, 2, 8);
}

// Everything of the runtime in one object, so that at exit the pool (declared
// last) is joined before the poster its last tasks may still call goes away.
//
// The constructor starts OpenSSL before this object's own exit handler is
// registered. Exit handlers run in reverse order, so the workers are joined
// first, while OpenSSL still frees each exiting thread's error state and
// random generator, and OpenSSL's cleanup comes after. Started later (by the
// first worker that seals a value), its cleanup would run first and drop the
// per-thread state of every worker still alive.
struct Runtime {
    Runtime() { OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG, nullptr); }

    std::mutex poster_mutex;
    // Shared so that a poster being replaced is not destroyed while a worker
    // is still calling it.
    std::shared_ptr<const MainThreadPoster> poster;
    std::once_flag pool_once;
    std::unique_ptr<WorkerPool> pool;
};

Runtime& runtime() {
    static Runtime r;
    return r;
}

WorkerPool& pool() {
    Runtime& r = runtime();
    std::call_once(r.pool_once, [&r] { r.pool = std::make_unique<WorkerPool>(pool_size()); });
    return *r.pool;
}

}  // namespace

void set_main_thread_poster(MainThreadPoster poster) {
    std::shared_ptr<const MainThreadPoster> next;
    if (poster) next = std::make_shared<const MainThreadPoster>(std::move(poster));
    Runtime& r = runtime();
    std::lock_guard lock(r.poster_mutex);
    r.poster = std::move(next);
}

void post_to_main(MainThreadTask fn) {
    std::shared_ptr<const MainThreadPoster> poster;
    {
        Runtime& r = runtime();
        std::lock_guard lock(r.poster_mutex);
        poster = r.poster;
    }
    if (poster) (*poster)(std::move(fn));
    else fn();
}

void spawn(std::function<void()> task) { pool().push(std::move(task)); }

bool end_workers(std::chrono::milliseconds limit) {
    Runtime& r = runtime();
    // Never made: a pool of no workers, ended at once, takes the later spawns.
    std::call_once(r.pool_once, [&r] { r.pool = std::make_unique<WorkerPool>(0); });
    return r.pool->end(limit);
}

std::size_t worker_count() { return pool().size(); }

}  // namespace qv::lib
