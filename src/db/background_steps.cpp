#include "db/background_steps.hpp"

#include <algorithm>

#include "db/connection.hpp"

namespace qv::db {

namespace {

// How long the thread waits for the connection lock at a time before it
// looks whether the company is closing (whose thread may hold the lock
// while it waits for this one).
constexpr auto kLockWait = std::chrono::milliseconds(50);

// A step is told of a waiting command only once it has run as long as it
// waited for its turn, up to this: behind long commands back to back the
// work still gets about a share of the lock of this length, and a command
// asked while the work is alone waits no more than the step's own short
// time.
constexpr auto kMostGrace = std::chrono::milliseconds(60);

// The longest a step waits for the lock's rest before it asks its turn.
constexpr auto kMostRestWait = std::chrono::milliseconds(100);

}  // namespace

BackgroundSteps::~BackgroundSteps() {
    {
        std::lock_guard guard(mutex_);
        stop_ = true;
    }
    woken_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void BackgroundSteps::wake(Database& db) {
    std::lock_guard guard(mutex_);
    if (stop_) return;
    wanted_ = true;
    if (running_) return;
    // A thread that ran out of steps has left its loop: only its return is left.
    if (thread_.joinable()) thread_.join();
    running_ = true;
    thread_ = std::thread([this, &db] { run(db); });
}

void BackgroundSteps::run(Database& db) {
    const auto stopping = [this] {
        std::lock_guard guard(mutex_);
        if (!stop_ && wanted_) return false;
        running_ = false;
        return true;
    };
    if (before_) before_(db);
    for (;;) {
        if (stopping()) return;
        const auto asked = std::chrono::steady_clock::now();
        if (start_ == Start::AfterRest && !await_rest(db)) continue;  // closing: the loop's look ends it
        // In turn with the commands: the lock when its holder lets it go.
        while (!db.connection_lock().try_lock_for(kLockWait))
            if (stopping()) return;
        const auto got = std::chrono::steady_clock::now();
        const auto grace = std::min<std::chrono::steady_clock::duration>(got - asked, kMostGrace);
        {
            std::lock_guard guard(mutex_);
            wanted_ = false;  // a wake from here on asks one more look
        }
        const Turn turn{[&db, got, grace] {
                            return std::chrono::steady_clock::now() - got >= grace &&
                                   db.connection_lock().others_waiting();
                        },
                        [&db] { return db.connection_lock().others_waiting(); }, got + grace};
        const bool more = step_(db.unlocked_connection(), turn);
        db.connection_lock().unlock();
        if (!more) continue;
        std::unique_lock guard(mutex_);
        wanted_ = true;
        woken_.wait_for(guard, pause_, [this] { return stop_; });
    }
}

bool BackgroundSteps::await_rest(Database& db) {
    const auto until = std::chrono::steady_clock::now() + kMostRestWait;
    for (;;) {
        const auto rested = db.connection_lock().rested_for();
        const auto now = std::chrono::steady_clock::now();
        if (rested >= pause_ || now >= until) return true;
        const auto nap = std::min<std::chrono::steady_clock::duration>(pause_ - rested, until - now);
        std::unique_lock guard(mutex_);
        if (woken_.wait_for(guard, nap, [this] { return stop_; })) return false;
    }
}

}  // namespace qv::db
