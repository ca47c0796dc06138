// The timing every growth benchmark takes of a read: the first call (cold
// caches, statements not yet prepared) and the least of the later ones.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>

namespace qv::bench {

struct CallFigure {
    double first_ms = 0, warm_ms = 1e300;  // milliseconds
    std::size_t rows = 0;                  // what the last call answered
};

// Times one call of `call`, which answers the number of rows it read; the
// figure takes it as its first time when `first`, else keeps the least.
template <class Call>
void time_call(CallFigure& f, bool first, Call call) {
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
