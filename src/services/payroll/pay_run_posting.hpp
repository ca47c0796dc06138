// Books an approved pay run: classes stamped, posting version 3, splits
// completed, the payroll journal entry posted through the ledger's one
// posting function (closed-period guard, balance to the cent), the entry
// linked, paid time off recorded, the run processed. No transaction of its
// own: process_pay_run runs it inside one, so any failure leaves none of it.
#pragma once

#include <cstdint>

#include "app_error.hpp"
#include "models/payroll/paycheck.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll {

// The run's status is the caller's to check first.
Status post_pay_run(db::Database& db, std::int64_t pay_run_id);

// Per paycheck in run order: the vacation accrual (none on an off-cycle run,
// once a month / year for those periods, per hour worked, else the rate;
// never above the cap), then the vacation and sick hours used, each a ledger
// row noted with the run's number and dated on the pay date.
Status record_pay_run_pto(db::Database& db, const models::PayRun& run);

}  // namespace qv::payroll
