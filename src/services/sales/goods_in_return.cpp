/*
 * Rounds a stated value to cents in place or refuses it; the caller's value changes only on
 * success.
 */
#include "services/sales/goods_in_return.hpp"

#include <string>

#include "util/amount_limit.hpp"
#include "util/money.hpp"

namespace qv::sales {

Status settle_goods_in_return(std::optional<double>& value, double document_amount, std::string_view document) {
    if (!value) return {};
    if (auto a = check_amount_limit(*value, "Goods or services in return"); !a) return a;
    // Both sides are rounded before they are compared, so 50.004 against a document of 50.00
    // passes and is stored as 50.00. A negative document amount leaves no acceptable value, not
    // even 0.
    const double v = round_cents(*value);
    const double whole = round_cents(document_amount);
    if (v < 0 || v > whole)
        return fail(AppError::validation("Goods or services in return must be between 0.00 and the " +
                                         std::string(document) + "'s amount, " + format_cents(to_cents(whole)) +
                                         ". Leave it blank when nothing was given in return that its lines do "
                                         "not show."));
    value = v;
    return {};
}

}  // namespace qv::sales
