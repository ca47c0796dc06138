#include "services/banking/register_keys_builder.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "db/connection.hpp"
#include "models/banking/register_query.hpp"
#include "services/banking/register_key_pages.hpp"
#include "services/banking/register_keys_refresh.hpp"

namespace qv::banking {

namespace {

// Between two steps: long enough for a waiting command's thread to take the
// connection lock first.
constexpr auto kPauseBetweenSteps = std::chrono::milliseconds(10);

// One per open company (its shared state): the builder's thread, if any.
class RegisterKeysBuilder {
public:
    RegisterKeysBuilder() = default;
    RegisterKeysBuilder(const RegisterKeysBuilder&) = delete;
    RegisterKeysBuilder& operator=(const RegisterKeysBuilder&) = delete;

    ~RegisterKeysBuilder() {
        {
            std::lock_guard guard(mutex_);
            stop_ = true;
        }
        woken_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void wake(db::Database& db) {
        std::lock_guard guard(mutex_);
        if (stop_) return;
        wanted_ = true;
        if (running_) return;
        // A thread that ran out of steps has left its loop: only its return is left.
        if (thread_.joinable()) thread_.join();
        running_ = true;
        thread_ = std::thread([this, &db] { run(db); });
    }

private:
    // Never waits for the connection lock: a step goes when the lock is
    // free (a thread holding it may be the one closing the company, which
    // waits for this one), else the builder looks again after a pause.
    void run(db::Database& db) {
        for (;;) {
            {
                std::lock_guard guard(mutex_);
                if (stop_ || !wanted_) {
                    running_ = false;
                    return;
                }
            }
            std::unique_lock<db::ConnectionLock> conn_lock(db.connection_lock(), std::try_to_lock);
            bool more = true;
            if (conn_lock.owns_lock()) {
                {
                    std::lock_guard guard(mutex_);
                    wanted_ = false;  // a wake from here on asks one more look
                }
                more = step_register_keys(db.unlocked_connection());
                conn_lock.unlock();
            }
            if (!more) continue;
            std::unique_lock guard(mutex_);
            wanted_ = true;
            woken_.wait_for(guard, kPauseBetweenSteps, [this] { return stop_; });
        }
    }

    std::mutex mutex_;
    std::condition_variable woken_;
    std::thread thread_;
    bool running_ = false;
    bool wanted_ = false;
    bool stop_ = false;
};

}  // namespace

void hold_register_keys_in_background(db::Database& db) { db.shared_state<RegisterKeysBuilder>().wake(db); }

void hold_register_keys_for(db::Database& db, db::Connection& conn, const models::RegisterQuery& query) {
    if (register_keys_answer(query) && register_keys_building(conn)) hold_register_keys_in_background(db);
}

}  // namespace qv::banking
