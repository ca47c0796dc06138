// Money amounts are doubles in the company currency, rounded to cents.
#pragma once

namespace qv {

// Rounds to cents, halves away from zero: 1.005 -> 1.01, 2.675 -> 2.68,
// -1.005 -> -1.01. Binary doubles cannot hold most halves exactly (1.005 is
// stored as 1.00499999...), so the cent count is first rounded to 1e-9 to
// drop that representation error before the half is rounded. Never returns -0.
double round_cents(double amount);

// Two amounts are the same money when they differ by less than half a cent.
bool money_equal(double a, double b);

}  // namespace qv
