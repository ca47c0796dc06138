#include "services/purchases/quantity_text.hpp"

#include <charconv>
#include <cmath>

namespace qv::purchases {

std::string plain_quantity(double quantity) {
    if (!std::isfinite(quantity)) return quantity != quantity ? "NaN" : (quantity > 0 ? "inf" : "-inf");
    // Sums and differences of quantities carry binary noise (6 + 4.001 is
    // 10.001000000000001); ten decimals are more than any unit needs.
    if (std::fabs(quantity) < 1e6) quantity = std::round(quantity * 1e10) / 1e10;
    if (quantity == 0.0) quantity = 0.0;  // no "-0"
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, quantity, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

}  // namespace qv::purchases
