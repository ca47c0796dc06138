// Time bounds of tests that guard against quadratic work. A bound is about the
// algorithm, not the build: the sanitizer build runs several times slower, and
// CI runs it with every core busy, so there the bound is ten times as long.
#pragma once

#include <chrono>

namespace qv::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kTimeBoundFactor = 10;
#else
inline constexpr int kTimeBoundFactor = 1;
#endif

// How long the program may take to end after a stop signal: the plain 2 s
// in the optimised build; the sanitizer build, with every core busy, is let
// half as long again (what it must leave behind is checked the same).
inline constexpr double kStopEndSeconds = kTimeBoundFactor == 1 ? 2.0 : 3.0;

template <class Rep, class Period>
constexpr auto time_bound(std::chrono::duration<Rep, Period> plain) {
    return plain * kTimeBoundFactor;
}

}  // namespace qv::test
