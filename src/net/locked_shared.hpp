// A lock-guarded shared pointer: the holder of one object that threads take,
// install and drop while others read it. Readers get a shared pointer that
// keeps the object alive even if it is exchanged meanwhile.
#pragma once

#include <memory>
#include <mutex>

namespace qv::net {

template <class T>
class LockedShared {
public:
    LockedShared() = default;
    LockedShared(const LockedShared&) = delete;
    LockedShared& operator=(const LockedShared&) = delete;

    // The current object, or null.
    std::shared_ptr<T> get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    // Installs `v` (null: none) and returns the previous object.
    std::shared_ptr<T> exchange(std::shared_ptr<T> v) {
        std::lock_guard lock(mutex_);
        value_.swap(v);
        return v;
    }

    // Drops the object when it is still `expected`; true when it was.
    bool clear_if(const std::shared_ptr<T>& expected) {
        std::lock_guard lock(mutex_);
        if (value_ != expected) return false;
        value_.reset();
        return true;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<T> value_;
};

}  // namespace qv::net
