#include "services/purchases/generated_bill_checks.hpp"

#include <string>
#include <string_view>

#include "models/purchases/bill.hpp"
#include "services/purchases/bills.hpp"

namespace qv::purchases {

Status validate_generated_bill(const models::Bill& bill) {
    models::Bill numbered = bill;
    numbered.bill_number = "BILL-0000";
    const auto refusal = validate_bill(numbered);
    if (!refusal) return {};
    constexpr std::string_view kPrefix = "Validation error: ";
    std::string text = *refusal;
    if (text.starts_with(kPrefix)) text.erase(0, kPrefix.size());
    return fail(AppError::validation(std::move(text)));
}

}  // namespace qv::purchases
