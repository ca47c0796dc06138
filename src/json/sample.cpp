/*
 * Draws repeatable test values from one 64-bit state: each choice ends in next(), which advances
 * state_, so the same seed and the same sequence of draws give the same values. The scalar methods
 * give edge cases a large share of their draws, and value() combines them into arrays and objects,
 * calling itself with a smaller depth until just scalars are left.
 */
#include "json/sample.hpp"

#include <cmath>
#include <cstring>
#include <limits>

#include "json/value.hpp"

namespace qv::json {

std::uint64_t Sampler::next() {
    // splitmix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::int64_t Sampler::signed_in(std::int64_t lo, std::int64_t hi) {
    switch (below(6)) {
        case 0: return lo;
        case 1: return hi;
        case 2: return 0;
        case 3: return lo < -1 ? -1 : lo;
        default: {
            // Unsigned subtraction gives the width even where the signed one would overflow:
            // INT64_MIN to INT64_MAX gives UINT64_MAX. For that width span + 1 would wrap to 0 and
            // the remainder would divide by zero, so the draw is used whole.
            const auto span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
            const std::uint64_t r = span == UINT64_MAX ? next() : next() % (span + 1);
            return static_cast<std::int64_t>(static_cast<std::uint64_t>(lo) + r);
        }
    }
}

std::uint64_t Sampler::unsigned_in(std::uint64_t hi) {
    switch (below(5)) {
        case 0: return 0;
        case 1: return hi;
        default: return hi == UINT64_MAX ? next() : next() % (hi + 1);
    }
}

double Sampler::number() {
    static const double edges[] = {0.0, -0.0, 100.0, 0.1, 1e16, 1e-6, 0.00001, 1.5e-7, -1234.56,
                                   9007199254740993.0, std::numeric_limits<double>::max(),
                                   std::numeric_limits<double>::denorm_min(), 1e15, 123456789.125};
    if (coin()) return edges[below(sizeof edges / sizeof edges[0])];
    // Random bits reach very large and very small magnitudes alike. Patterns for infinity and NaN
    // have no JSON form and are drawn again.
    for (;;) {
        const std::uint64_t bits = next();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (std::isfinite(d)) return d;
    }
}

std::string Sampler::text() {
    static const char* const pieces[] = {"a", "Zoë", "\"", "\\", "\n", "\t", "\x1f", "/", "€", "😀", " ", "0",
                                         "snake_case", "\x01", "\r\n", "é", "{}", "[1,2]", "null"};
    std::string s;
    const std::size_t n = below(6);
    for (std::size_t i = 0; i < n; ++i) s += pieces[below(sizeof pieces / sizeof pieces[0])];
    return s;
}

Value Sampler::value(int depth) {
    // At depth 0 the draw stops at the six scalar cases, which ends the recursion.
    switch (below(depth > 0 ? 8 : 6)) {
        case 0: return Value();
        case 1: return Value(coin());
        case 2: return Value(signed_in(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()));
        case 3: return Value(number());
        case 4: return Value(text());
        case 5: return Value(unsigned_in(UINT64_MAX));
        case 6: {
            Value a = Value::array();
            const std::size_t n = below(4);
            for (std::size_t i = 0; i < n; ++i) a.push_back(value(depth - 1));
            return a;
        }
        default: {
            Value o = Value::object();
            const std::size_t n = below(4);
            for (std::size_t i = 0; i < n; ++i) o.set(text(), value(depth - 1));
            return o;
        }
    }
}

}  // namespace qv::json
