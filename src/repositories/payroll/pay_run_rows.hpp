// Pay runs and their paychecks as read: the row readers of the paycheck, the
// list row, voided paychecks, reissues and splits, one run with its
// paychecks, and the run list. Each function takes the connection lock for
// its own statements and opens no transaction; the first failing row fails
// the whole read with the database error.
#pragma once

#include <cstdint>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/payroll/pay_run.hpp"
#include "models/payroll/payroll_args.hpp"

namespace qv::db {
class Database;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// A payroll_items row with `employee_name`, columns by name. The sixteen
// first amounts are required (NULL fails the row); the later amounts read
// NULL as 0; `supplemental_flat` is true only for 1.
DbResult<models::PayrollItem> read_payroll_item_row(const db::Stmt& st);

// A row of the run list, columns by name; an unknown status text reads draft,
// a NULL status fails the row.
DbResult<models::PayRunSummary> read_pay_run_summary_row(const db::Stmt& st);

// By position: employee_id, employee_name, gross_pay, net_pay, check_number,
// voided_at, void_reason.
DbResult<models::VoidedPaycheck> read_voided_paycheck_row(const db::Stmt& st);

// By position: payroll_item_id, employee_id, old and new check number,
// reissued_on, reason.
DbResult<models::PaycheckReissue> read_paycheck_reissue_row(const db::Stmt& st);

// By position: class_id, account_id, hours.
DbResult<models::PayrollItemSplit> read_item_split_rows(const db::Stmt& st);

// The run with its paychecks in id order (creation order). No run: not found
// "Pay run {id} not found".
Result<models::PayRun> load_pay_run(db::Database& db, std::int64_t pay_run_id);

// The runs that void no other run, filtered (status, date_from, date_to as
// ?1.. in that order), newest pay date first, ties by id, paged only when
// `page` or `per_page` is given.
Result<std::vector<models::PayRunSummary>> query_pay_runs(db::Database& db, const models::PayRunFilter& filter);
inline Result<std::vector<models::PayRunSummary>> find_pay_runs(db::Database& db, const models::PayRunFilter& f) {
    return query_pay_runs(db, f);
}

// Status text and voids_run_id of one run, none when the run is missing.
struct PayRunState {
    models::PayRunStatus status = models::PayRunStatus::Draft;
    std::optional<std::int64_t> voids_run_id;
};
Result<std::optional<PayRunState>> read_pay_run_state(db::Database& db, std::int64_t pay_run_id);

}  // namespace qv::repo
