/*
 * Reports withholding moved out of other deductions and lets a user split what remains on a
 * paycheck into federal and state tax. For a split, the paycheck is read and compared with the
 * entered amounts, then updated and recorded in one transaction, with the audit entry after it.
 * The half-cent threshold appears in the listing, in the check and in the update; these must
 * agree, or a listed paycheck could be refused.
 */
#include "services/payroll_tax/withholding_reclass.hpp"

#include <cmath>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "repositories/payroll_tax/payroll_tax_setting_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/audit/audit_log.hpp"
#include "util/money.hpp"

namespace qv::payroll_tax {

namespace {

constexpr std::string_view kNothingLeftMessage = "That paycheck has nothing left to sort out.";

// The paycheck's own work state, else the employee's work state, else the
// home state; blank texts count as absent.
#define QV_RECLASS_STATE_SQL                                                          \
    "CASE WHEN TRIM(COALESCE(pi.work_state, '')) <> '' THEN pi.work_state "           \
    "WHEN TRIM(COALESCE(e.work_state, '')) <> '' THEN e.work_state "                  \
    "WHEN TRIM(COALESCE(e.state, '')) <> '' THEN e.state END"

// The quarter comes from integer division: month 3 gives (3 + 2) / 3 = 1, month 4 gives 2 and
// month 11 gives 4. The first count is of moves and the second of different employees, so one
// person with two moved paychecks counts as 2 and 1. Rows without a state form a group of their
// own.
constexpr std::string_view kReclassPeriodsSql =
    "SELECT w.state, CAST(substr(pr.pay_date, 1, 4) AS INTEGER) AS y, "
    "(CAST(substr(pr.pay_date, 6, 2) AS INTEGER) + 2) / 3 AS q, ROUND(SUM(w.state_amount), 2), "
    "ROUND(SUM(w.federal_amount), 2), COUNT(*), COUNT(DISTINCT w.employee_id) "
    "FROM withholding_reclassifications w JOIN pay_runs pr ON pr.id = w.pay_run_id "
    "WHERE pr.status = 'processed' GROUP BY w.state, y, q ORDER BY y, q, w.state";

// Column order must match repo::read_reclass_paycheck_rows. The remaining amount is rounded here
// for the notice, while kReclassPaycheckSql reads it unrounded for the update.
constexpr std::string_view kReclassUnresolvedSql =
    "SELECT pi.id, pi.pay_run_id, pr.pay_date, pi.employee_id, "
    "TRIM(COALESCE(e.first_name, '') || ' ' || COALESCE(e.last_name, '')), " QV_RECLASS_STATE_SQL
    ", ROUND(pi.other_deductions, 2), COALESCE(e.state_extra_withholding, 0), "
    "COALESCE(e.additional_withholding, 0) "
    "FROM payroll_items pi JOIN pay_runs pr ON pr.id = pi.pay_run_id JOIN employees e ON e.id = pi.employee_id "
    "WHERE pr.status = 'processed' AND COALESCE(pi.other_deductions, 0) > 0.005 "
    "ORDER BY pr.pay_date, e.last_name, e.first_name";

// With a blank state on the paycheck and "CA" as the employee's work state, the fourth column is
// "CA"; when all three sources are blank it is NULL.
constexpr std::string_view kReclassPaycheckSql =
    "SELECT COALESCE(pi.other_deductions, 0), pi.pay_run_id, pi.employee_id, " QV_RECLASS_STATE_SQL
    " FROM payroll_items pi JOIN employees e ON e.id = pi.employee_id WHERE pi.id = ?1";

#undef QV_RECLASS_STATE_SQL

// What a split needs from the paycheck; `state` is empty when neither the paycheck nor the
// employee gives one.
struct ReclassTargetRow {
    double other_deductions = 0.0;
    std::int64_t pay_run_id = 0;
    std::int64_t employee_id = 0;
    std::optional<std::string> state;
};

// The positions follow the select list of kReclassPaycheckSql, so the two must change together.
DbResult<ReclassTargetRow> read_reclass_target_row(const db::Stmt& st) {
    rows::RowReader r(st);
    ReclassTargetRow p;
    p.other_deductions = r.real(0);
    p.pay_run_id = r.integer(1);
    p.employee_id = r.integer(2);
    p.state = r.opt_text(3);
    return r.finish(std::move(p));
}

// Zero is allowed because the whole amount may belong to one tax. The finite test matters: NaN
// compares false with everything and would slip through the later sum check.
bool usable_reclass_amount(double x) { return std::isfinite(x) && x >= 0.0; }

}  // namespace

Result<models::WithholdingReclassNotice> build_withholding_reclass_notice(db::Database& db) {
    auto guard = db::lock_connection(db);
    models::WithholdingReclassNotice n;
    auto ack = guard->query_optional("SELECT 1 FROM app_notices WHERE key = ?1",
                                     [](const db::Stmt& st) { return rows::read_integer(st, 0); },
                                     kWithholdingReclassNoticeKey);
    if (!ack) return fail(AppError::from_sqlite(ack.error()));
    // Having a row at all is the acknowledgement; its value is not used.
    n.acknowledged = ack->has_value();
    auto periods = guard->query_all(kReclassPeriodsSql, repo::read_reclass_period_rows);
    if (!periods) return fail(AppError::from_sqlite(periods.error()));
    n.periods = std::move(*periods);
    auto unresolved = guard->query_all(kReclassUnresolvedSql, repo::read_reclass_paycheck_rows);
    if (!unresolved) return fail(AppError::from_sqlite(unresolved.error()));
    n.unresolved = std::move(*unresolved);
    double state = 0.0;
    double federal = 0.0;
    for (const auto& p : n.periods) {
        state += p.state_amount;
        federal += p.federal_amount;
    }
    // The group sums are already rounded, but adding doubles can bring back tiny fractions, so the
    // totals are rounded again.
    n.total_state = round_cents(state);
    n.total_federal = round_cents(federal);
    return n;
}

// Replacing on the same key keeps a single row per notice. SQLite's datetime('now') gives UTC.
Status store_reclass_acknowledgement(db::Database& db) {
    auto guard = db::lock_connection(db);
    return rows::written(guard->execute(
        "INSERT OR REPLACE INTO app_notices (key, acknowledged_at) VALUES (?1, datetime('now'))",
        kWithholdingReclassNoticeKey));
}

Status write_withholding_reclass(db::Database& db, double federal_amount, double state_amount,
                                 std::int64_t payroll_item_id, std::int64_t pay_run_id, std::int64_t employee_id,
                                 const std::optional<std::string>& state, double expected_other) {
    auto guard = db::lock_connection(db);
    // The conditions repeat the caller's check at the moment of writing. If 45.00 was expected and
    // the row now holds 0 or 30.00, no row matches and nothing is changed.
    auto up = guard->execute(
        "UPDATE payroll_items SET federal_tax = ROUND(federal_tax + ?1, 2), state_tax = ROUND(state_tax + ?2, 2), "
        "other_deductions = 0 WHERE id = ?3 AND COALESCE(other_deductions, 0) > 0.005 "
        "AND ABS(COALESCE(other_deductions, 0) - ?4) <= 0.005",
        federal_amount, state_amount, payroll_item_id, expected_other);
    if (!up) return fail(AppError::from_sqlite(up.error()));
    // A count of 0 means the amount is gone or differs. Returning before the insert keeps the
    // history free of moves that did not happen.
    if (*up != 1) return fail(AppError::validation(std::string(kNothingLeftMessage)));
    return rows::written(guard->execute(
        "INSERT INTO withholding_reclassifications (payroll_item_id, pay_run_id, employee_id, state, "
        "federal_amount, state_amount, source) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'review')",
        payroll_item_id, pay_run_id, employee_id, state, federal_amount, state_amount));
}

Status apply_withholding_reclass(db::Database& db, std::int64_t payroll_item_id, double federal_amount,
                                 double state_amount) {
    if (!usable_reclass_amount(federal_amount) || !usable_reclass_amount(state_amount))
        return fail(AppError::validation("Enter the federal and state amounts, neither below zero."));
    // Rounded once, up front, so the sum check, the stored taxes and the audit entry all use the
    // same figures.
    const double federal = round_cents(federal_amount);
    const double state = round_cents(state_amount);

    // Declared outside the lambda because the audit entry needs it after the transaction has
    // ended.
    double moved_from = 0.0;
    auto done = db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto row = c.query_optional(kReclassPaycheckSql, read_reclass_target_row, payroll_item_id);
        if (!row) return fail(AppError::from_sqlite(row.error()));
        if (!*row) return fail(AppError::not_found("paycheck " + std::to_string(payroll_item_id) + " not found"));
        const ReclassTargetRow& p = **row;
        if (p.other_deductions <= 0.005) return fail(AppError::validation(std::string(kNothingLeftMessage)));
        const double amount = round_cents(p.other_deductions);
        // For a paycheck holding 45.50, 30.25 and 15.25 pass, while 30.00 and 15.00 are refused.
        // The tolerance absorbs floating-point noise only: a split one cent off still fails.
        if (std::abs(federal + state - amount) > 0.005)
            return fail(AppError::validation("The federal and state amounts add up to " +
                                             format_cents(to_cents(federal + state)) + ", but the paycheck has " +
                                             format_cents(to_cents(amount)) + " to split."));
        moved_from = amount;
        // Passes the unrounded stored amount, since the update compares it with the column itself.
        return write_withholding_reclass(db, federal, state, payroll_item_id, p.pay_run_id, p.employee_id, p.state,
                                         p.other_deductions);
    });
    // A refused or failed split ends here, so it leaves no audit entry.
    if (!done) return done;

    // The old value is the rounded amount found on the paycheck, and the two added taxes account
    // for it.
    json::Value old_values = json::Value::object();
    old_values.set("other_deductions", moved_from);
    json::Value new_values = json::Value::object();
    new_values.set("other_deductions", 0);
    new_values.set("federal_tax_added", federal);
    new_values.set("state_tax_added", state);
    (void)ledger::write_audit_log(db, "payroll_items", payroll_item_id, ledger::kAuditUpdate, json::write(old_values),
                                  json::write(new_values));
    return {};
}

}  // namespace qv::payroll_tax
