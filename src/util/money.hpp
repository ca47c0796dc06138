// Money amounts are doubles in the company currency, rounded to cents.
#pragma once

#include <cstdint>
#include <string>

namespace qv {

// Rounds to cents, halves away from zero: 1.005 -> 1.01, 2.675 -> 2.68,
// -1.005 -> -1.01. Binary doubles cannot hold most halves exactly (1.005 is
// stored as 1.00499999...), so the cent count is first rounded to 1e-9 to
// drop that representation error before the half is rounded. Never returns -0.
double round_cents(double amount);

// Two amounts are the same money when they differ by less than half a cent.
// For totals that must balance, compare to_cents instead: small differences
// below the tolerance add up over many lines.
bool money_equal(double a, double b);

// The amount as a whole number of cents, after round_cents: 0.1 -> 10,
// 249.995 -> 25000. Exact for every amount within the amount limit
// (util/amount_limit.hpp); beyond the int64 range it saturates, NaN gives 0.
// Balances compare these integers exactly: 250.00 vs 249.99 is 25000 vs 24999.
std::int64_t to_cents(double amount);

// The double of a cent count: 25000 -> 250.0 (the nearest double, as
// round_cents gives it).
double from_cents(std::int64_t cents);

// Cents written with two decimals and a leading "-" when negative, no
// grouping: 25000 -> "250.00", -7 -> "-0.07".
std::string format_cents(std::int64_t cents);

}  // namespace qv
