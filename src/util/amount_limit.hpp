// The one size limit of a money value entering the program: command
// arguments, record fields and imported amounts are all checked with it
// before they are stored or posted.
//
//   if (auto r = check_amount_limit(line.debit_amount, "Line 2 debit amount"); !r) return r;
//
// An amount passes when it is a finite number whose value rounded to cents is
// below 10,000,000,000,000.00 in size. Below that every cent is exact in a
// double, also in sums of many such amounts (running balances, totals), so a
// later 0.01 is never lost. The front end's number fields use the same bound.
#pragma once

#include <string_view>

#include "app_error.hpp"

namespace qv {

// Exclusive bound on the size of an amount, in dollars.
inline constexpr double kAmountLimit = 10'000'000'000'000.0;

// True for a finite amount with |round_cents(amount)| < kAmountLimit.
bool amount_within_limit(double amount);

// Validation "{label} must be an amount between -9,999,999,999,999.99 and
// 9,999,999,999,999.99." for an amount outside the limit (NaN and infinities
// included).
Status check_amount_limit(double amount, std::string_view label);

}  // namespace qv
