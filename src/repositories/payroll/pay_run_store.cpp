/*
 * Marks pay runs approved or processed, overwrites their totals and deletes prior-payroll records.
 * Requests that cannot be carried out, a wrong target status or a run without id, are refused
 * before the lock is taken.
 */
#include "repositories/payroll/pay_run_store.hpp"

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "repositories/rows/collect.hpp"

namespace qv::repo {

// The switch picks both the statement and the stored text, so the two stay in step; the text is
// what the status mapping of the row readers reads back.
Status set_pay_run_status(db::Database& db, std::int64_t pay_run_id, models::PayRunStatus status) {
    std::string_view sql;
    std::string_view text;
    switch (status) {
        case models::PayRunStatus::Approved:
            sql = "UPDATE pay_runs SET status = ?1, updated_at = datetime('now'), approved_at = datetime('now') "
                  "WHERE id = ?2";
            text = "approved";
            break;
        case models::PayRunStatus::Processed:
            sql = "UPDATE pay_runs SET status = ?1, updated_at = datetime('now'), processed_at = datetime('now') "
                  "WHERE id = ?2";
            text = "processed";
            break;
        case models::PayRunStatus::Draft:
        case models::PayRunStatus::Void:
            return fail(AppError::validation("A pay run can only be marked approved or processed here."));
    }
    auto guard = db::lock_connection(db);
    return rows::written(guard->execute(sql, text, pay_run_id));
}

// Trusts the figures in the record; refresh_pay_run_totals is the one that sums them from the
// stored paychecks.
Status update_pay_run_totals(db::Database& db, const models::PayRun& pay_run) {
    if (!pay_run.id) return fail(AppError::validation("Pay run ID required"));
    auto guard = db::lock_connection(db);
    return rows::written(guard->execute(
        "UPDATE pay_runs SET\n"
        "total_gross_pay = ?1, total_deductions = ?2, total_net_pay = ?3,\n"
        "total_employer_taxes = ?4, updated_at = datetime('now')\n"
        "WHERE id = ?5",
        pay_run.total_gross_pay, pay_run.total_deductions, pay_run.total_net_pay, pay_run.total_employer_taxes,
        *pay_run.id));
}

// Here a missing row is an error, unlike in the two updates above.
Status delete_prior_payroll_row(db::Database& db, std::int64_t id) {
    auto guard = db::lock_connection(db);
    return db::delete_row(guard.conn(), "prior_payroll", id, "Prior payroll record");
}

}  // namespace qv::repo
