// The printed pages of paychecks: one A4 page per paycheck with its check
// number, payee and amount over the stub (earnings, taxes and deductions,
// adjustments, net pay and the paid-time-off line). Reads only.
#pragma once

#include <cstdint>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}

namespace qv::documents {

// One page per employee id, in the order given. Failures: the run's not
// found, not found "One of the chosen employees isn't paid on this pay run.",
// business rule "A paycheck must be numbered before it's printed.", the
// database error.
Result<std::vector<std::uint8_t>> build_paycheck_pages(db::Database& db, std::int64_t pay_run_id,
                                                       const std::vector<std::int64_t>& employee_ids);

}  // namespace qv::documents
