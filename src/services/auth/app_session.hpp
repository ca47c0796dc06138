// Whether the app password has been given in this run. Starts locked
// (`unlocked()` false); `unlock_app` unlocks it and `lock_app` locks it again.
#pragma once

#include <atomic>

namespace qv::auth {

class AppSession {
public:
    AppSession() = default;
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    bool unlocked() const { return unlocked_.load(std::memory_order_acquire); }
    void set_unlocked(bool v) { unlocked_.store(v, std::memory_order_release); }

private:
    std::atomic<bool> unlocked_{false};
};

}  // namespace qv::auth
