#include "util/money.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace qv {

double round_cents(double amount) {
    const double cents = std::round(amount * 100.0 * 1e9) / 1e9;
    const double r = std::round(cents) / 100.0;
    return r == 0.0 ? 0.0 : r;
}

bool money_equal(double a, double b) { return std::fabs(a - b) < 0.005; }

std::int64_t to_cents(double amount) {
    if (std::isnan(amount)) return 0;
    constexpr double kMax = 9.2e18;  // below 2^63, where the product still fits
    // round_cents goes through amount * 1e11, which overflows to infinity for
    // amounts far beyond any limit; those saturate below.
    const double cents = std::fabs(amount) < 1e15 ? std::round(round_cents(amount) * 100.0) : amount * 100.0;
    if (!(cents < kMax)) return std::numeric_limits<std::int64_t>::max();
    if (!(cents > -kMax)) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(cents);
}

double from_cents(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }

std::string format_cents(std::int64_t cents) {
    const bool negative = cents < 0;
    // Magnitude as unsigned so that INT64_MIN does not overflow.
    const std::uint64_t m = negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    return fmt::format("{}{}.{:02}", negative ? "-" : "", m / 100, m % 100);
}

}  // namespace qv
