// Freeing a large value off the caller's thread: a run that has built its
// answer hands over what it no longer needs (a file's reading of hundreds of
// thousands of rows takes a quarter of a second to free), and the answer
// goes out without waiting for it.
//
// The value is moved to one worker thread of the process that only destroys
// what it is given, in the order given; it touches nothing else (no company,
// no connection), so hand over only values that own everything they hold.
// The worker starts at the first hand-over and, when the process ends,
// finishes what it holds before it is joined. Should it fail to start, the
// value is freed on the caller's thread.
#pragma once

#include <memory>
#include <utility>

namespace qv::util {

namespace detail {

struct ReleasedValue {
    virtual ~ReleasedValue() = default;
};

template <class T>
struct ReleasedValueOf final : ReleasedValue {
    explicit ReleasedValueOf(T&& v) : value(std::move(v)) {}
    T value;
};

void hand_to_release_worker(std::unique_ptr<ReleasedValue> value);

}  // namespace detail

// Takes `value` (moved from; the caller's object is left empty) and frees it
// on the release worker.
template <class T>
void release_in_background(T&& value) {
    detail::hand_to_release_worker(
        std::make_unique<detail::ReleasedValueOf<std::remove_cvref_t<T>>>(std::move(value)));
}

// Waits until everything handed over so far has been freed.
void wait_for_background_release();

}  // namespace qv::util
