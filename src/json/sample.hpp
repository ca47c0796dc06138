// Deterministic pseudo-random values for every type with a JSON form, used by
// the round-trip property tests: fill a record with Sampler, write it, read it
// back, write again and compare. Values stay finite and within each field's
// range; texts include escapes and non-ASCII characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv::json {

class Value;

class Sampler {
public:
    explicit Sampler(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}

    std::uint64_t next();
    bool coin() { return (next() & 1) != 0; }
    // Uniform in [0, n) (n > 0).
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    // Often an edge of the range, otherwise anywhere in it.
    std::int64_t signed_in(std::int64_t lo, std::int64_t hi);
    std::uint64_t unsigned_in(std::uint64_t hi);
    double number();
    std::string text();
    Value value(int depth);

    // Nesting guard for recursive records and lists: lists get shorter and
    // optional values absent as the depth grows.
    int depth = 0;

private:
    std::uint64_t state_;
};

}  // namespace qv::json
