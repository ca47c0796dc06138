// A pay run's life: created as a draft with one computed paycheck per
// employee, its paychecks recomputed or removed while draft, approved,
// processed into the books, or deleted before it is processed. Every write
// runs in one db::with_transaction (joining a caller's, so a termination can
// create and fill a final run inside its own), and every status test runs
// inside the transaction that writes: two calls at once for one run act once.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/payroll/pay_run.hpp"
#include "models/payroll/paycheck.hpp"
#include "repositories/payroll/pay_run_rows.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll {

// The text a processed run's deletion answers, without a kind prefix.
inline constexpr std::string_view kProcessedRunDeleteRefusal =
    "Cannot delete a processed pay run. It has already been recorded in the ledger.";

// Checks the dates ("Pay date must be in YYYY-MM-DD format" for a text under
// 10 bytes or without "-" fifth, then a real day, the same for the period's
// dates; "The pay period ends before it starts" for an end before the
// start), chooses the employees (every
// active one, or the chosen ones once each), refuses a pay date before the
// year's latest processed run or not after its prior-payroll balances, a
// regular run whose period shares a day with a processed regular run of one
// of its employees ("{name} was already paid for ..."), then
// stores the draft run, its paychecks in last-name, first-name order with
// their local taxes, and its totals. The run as built (stamps null).
Result<models::PayRun> create_pay_run(db::Database& db, const models::CreatePayRunArgs& args);

// Recomputes one paycheck of a draft run from the figures entered: the
// year-to-date wages and the off-cycle rule come from the books and the run,
// never from the input. The entered hours and amounts are refused below zero
// or past the limit, and so is a computed paycheck or run total past it
// (paycheck_checks.hpp); nothing is written then. Local taxes, garnishments, the figures, the
// allocation lines (those with hours and base rate above 0, in order) and the
// run's totals are replaced in one transaction. The stored paycheck (with id).
Result<models::PayrollItem> update_payroll_item(db::Database& db, std::int64_t pay_run_id, std::int64_t employee_id,
                                                const models::PayrollInput& input);

// Takes one employee off a draft run that keeps at least one paycheck.
Status remove_payroll_item(db::Database& db, std::int64_t pay_run_id, std::int64_t employee_id);

// Draft -> approved. Refuses, before anything changes, a run with a paycheck
// whose deductions come to more than it pays (its net pay would have been
// floored at 0 and the posting would credit withholdings never withheld).
Status approve_pay_run(db::Database& db, std::int64_t pay_run_id);

// Approved -> processed with the run's journal entry (post_pay_run).
Status process_pay_run(db::Database& db, std::int64_t pay_run_id);

// Deletes a draft or approved run with its paychecks. A processed run is
// refused with kProcessedRunDeleteRefusal (business-rule kind); a voided run
// and a paycheck-void run stay on record with their reversing entries.
Status delete_pay_run(db::Database& db, std::int64_t pay_run_id);

}  // namespace qv::payroll
