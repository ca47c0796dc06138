// What every benchmark program with a built company shares: the fixture
// check that stops the run, a spread of dates, and the main that builds the
// fixture before the clock starts and removes its folder afterwards.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace qv::bench {

// A fixture step that failed leaves nothing worth measuring: says which and
// stops the program.
inline void fixture_check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fixture: %s failed\n", what);
        std::abort();
    }
}

// Day `n` (any n >= 0) of 2025, spread over every month and its first 28 days.
inline std::string day_of_2025(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "2025-%02d-%02d", 1 + n % 12, 1 + n % 28);
    return buf;
}

// The whole number in environment variable `name`, or `fallback` when unset or empty.
inline int env_int(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// Day `n` (n >= 0) counted from 2022-01-01, as "YYYY-MM-DD".
inline std::string day_from_2022(int n) {
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int year = 2022;
    for (;;) {
        const int in_year = (year % 4 == 0) ? 366 : 365;
        if (n < in_year) break;
        n -= in_year;
        ++year;
    }
    int month = 0;
    for (;; ++month) {
        const int len = lengths[month] + (month == 1 && year % 4 == 0 ? 1 : 0);
        if (n < len) break;
        n -= len;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month + 1, n + 1);
    return buf;
}

// Builds the fixture (`build` gives the folder it made), reports how long
// that took on stderr, runs the benchmarks and removes the folder unless
// QV_BENCH_KEEP is set.
template <class Build>
int run_with_fixture(int argc, char** argv, Build build) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const auto start = std::chrono::steady_clock::now();
    const std::filesystem::path dir = build();
    std::fprintf(stderr, "fixture built in %.1f s\n",
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!std::getenv("QV_BENCH_KEEP")) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    return 0;
}

}  // namespace qv::bench
