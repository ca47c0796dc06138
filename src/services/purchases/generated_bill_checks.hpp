// The bill checks for bills the program builds itself (from a purchase order,
// from a recurring template), as a service error.
#pragma once

#include "app_error.hpp"

namespace qv::models {
struct Bill;
}

namespace qv::purchases {

// validate_bill's first refusal ("Bill date must be a valid date in
// YYYY-MM-DD format"). The bill's number is not checked: it is drawn later,
// inside the storing transaction.
Status validate_generated_bill(const models::Bill& bill);

}  // namespace qv::purchases
