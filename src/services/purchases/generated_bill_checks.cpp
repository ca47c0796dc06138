/*
 * Runs validate_bill on a copy given a fixed number, so a bill still without one isn't refused for
 * that.
 */
#include "services/purchases/generated_bill_checks.hpp"

#include <string>
#include <string_view>

#include "models/purchases/bill.hpp"
#include "services/purchases/bills.hpp"

namespace qv::purchases {

Status validate_generated_bill(const models::Bill& bill) {
    models::Bill numbered = bill;
    numbered.bill_number = "BILL-0000";
    return validate_bill(numbered);
}

}  // namespace qv::purchases
