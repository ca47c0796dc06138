#include "util/amount_limit.hpp"

#include <cmath>
#include <string>

#include "util/money.hpp"

namespace qv {

bool amount_within_limit(double amount) {
    // NaN fails every comparison, so it is refused here too.
    return std::isfinite(amount) && std::fabs(amount) < 2 * kAmountLimit &&
           std::fabs(round_cents(amount)) < kAmountLimit;
}

Status check_amount_limit(double amount, std::string_view label) {
    if (amount_within_limit(amount)) return {};
    return fail(AppError::validation(std::string(label) +
                                     " must be an amount between -9,999,999,999,999.99 and 9,999,999,999,999.99."));
}

}  // namespace qv
