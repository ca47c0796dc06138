/*
 * One mutex guards both the flag and the list, and calls run only with it released, so a call may
 * itself use the gate.
 */
#include "lib/start_gate.hpp"

#include <utility>

namespace qv::lib {

void StartGate::close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
}

void StartGate::pass(std::function<void()> call) {
    {
        const std::lock_guard lock(mutex_);
        if (closed_) {
            kept_.push_back(std::move(call));
            return;
        }
    }
    call();
}

void StartGate::open() {
    for (;;) {
        std::vector<std::function<void()>> due;
        {
            const std::lock_guard lock(mutex_);
            // Finding the list empty and clearing the flag happen under one lock, so no call can
            // be kept after the last look and stay stranded.
            if (kept_.empty()) {
                closed_ = false;
                return;
            }
            due.swap(kept_);
        }
        // Outside the lock: a call may pass another (it is kept behind these).
        for (auto& call : due) call();
    }
}

bool StartGate::closed() const {
    const std::lock_guard lock(mutex_);
    return closed_;
}

}  // namespace qv::lib
