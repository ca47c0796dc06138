// What the benchmarks that set a call's time on small books beside its time
// on large ones share: a figure (the first call's time, the least of the
// later ones, and how many rows the call gave) and the timing of one call.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>

namespace qv::bench {

struct GrowthFigure {
    double first_ms = 0, warm_ms = 1e300;
    std::size_t rows = 0;
};

// Times one call of `call` (which gives the rows it read or made) into `f`:
// as its first time when `first`, else as a later one.
template <class Call>
void time_growth(GrowthFigure& f, bool first, Call call) {
    const auto t0 = std::chrono::steady_clock::now();
    const std::size_t rows = call();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    f.rows = rows;
    if (first)
        f.first_ms = ms;
    else
        f.warm_ms = std::min(f.warm_ms, ms);
}

}  // namespace qv::bench
