// The printed pages of paychecks: one US Letter page per paycheck with the
// check face at the top and two identical pay-statement stubs below it (the
// employee's and the employer's), all moved together by the check alignment
// shift. Reads only.
#pragma once

#include <cstdint>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}

namespace qv::documents {

// One page per employee id, in the order given (no ids: one empty page).
// Failures: the run's not found, not found "One of the chosen employees
// isn't paid on this pay run.", business rule "A paycheck must be numbered
// before it's printed.", the employee's or the stub figures' errors.
Result<std::vector<std::uint8_t>> build_paycheck_pages(db::Database& db, std::int64_t pay_run_id,
                                                       const std::vector<std::int64_t>& employee_ids);

}  // namespace qv::documents
