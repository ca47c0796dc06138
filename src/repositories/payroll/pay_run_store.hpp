// Small store operations on pay runs and prior-payroll records. Each runs one
// statement under the connection lock and opens no transaction (callers wrap
// them with their other writes); an id without a row changes nothing.
#pragma once

#include <cstdint>

#include "app_error.hpp"
#include "models/payroll/paycheck.hpp"

namespace qv::db {
class Database;
}

namespace qv::repo {

// Approved stamps approved_at, processed stamps processed_at (the other stamp
// is kept); updated_at either way. Callers check the run's status first;
// draft and void are refused here as a validation error.
Status set_pay_run_status(db::Database& db, std::int64_t pay_run_id, models::PayRunStatus status);

// Writes the run's four totals as given (not rounded again). A record
// without id: validation "Pay run ID required", nothing run.
Status update_pay_run_totals(db::Database& db, const models::PayRun& pay_run);

// Deletes one prior-payroll record; NotFound "Prior payroll record {id} not
// found" when there is none (deleting it again).
Status delete_prior_payroll_row(db::Database& db, std::int64_t id);

}  // namespace qv::repo
