#include "util/money.hpp"

#include <cmath>

namespace qv {

double round_cents(double amount) {
    const double cents = std::round(amount * 100.0 * 1e9) / 1e9;
    const double r = std::round(cents) / 100.0;
    return r == 0.0 ? 0.0 : r;
}

bool money_equal(double a, double b) { return std::fabs(a - b) < 0.005; }

}  // namespace qv
