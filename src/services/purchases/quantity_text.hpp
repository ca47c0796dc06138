// How the purchases messages print a quantity: the shortest plain decimal
// that reads back as the same number, no exponent, no trailing ".0"
// (5, 2.5, 0.0001, 10.0004). Below a million it is first rounded to ten
// decimals, so sums print as typed (6 + 4.001 prints 10.001).
#pragma once

#include <string>

namespace qv::purchases {

std::string plain_quantity(double quantity);

}  // namespace qv::purchases
