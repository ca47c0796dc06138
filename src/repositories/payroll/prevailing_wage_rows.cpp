/*
 * Turns stored wage allocations into report rows through one joined query and one row reader. The
 * query gives its columns aliases, the reader finds them by those aliases through a ColumnLookup,
 * and a RowReader gathers the values until its finish call yields the row or the error. Both
 * public functions go through the same private reader; they differ only in whether the lookup
 * serves one statement row or a whole result. The enum, the name table and the SQL aliases must
 * therefore change together.
 */
#include "repositories/payroll/prevailing_wage_rows.hpp"

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/column.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// Each enumerator is an index into kPrevailingNames, so the two lists must keep the same order;
// swapping kPwHealthRate and kPwHealthCash here alone would read the flag as the rate.
enum PrevailingCol : std::size_t {
    kPwEmployeeId, kPwEmployeeName, kPwProjectId, kPwProjectName, kPwWorkState, kPwHours, kPwBaseRate,
    kPwHealthRate, kPwHealthCash,
    kPwPensionRate, kPwPensionCash, kPwTrainingRate, kPwTrainingCash, kPwOtherRate, kPwOtherCash,
};
constexpr std::string_view kPrevailingNames[] = {
    "employee_id", "employee_name", "project_id", "project_name", "work_state", "hours", "base_rate",
    "health_welfare_rate", "health_welfare_as_cash", "pension_rate", "pension_as_cash", "training_rate",
    "training_as_cash", "other_fringe_rate", "other_fringe_as_cash",
};

DbResult<PrevailingWageRow> read_prevailing_wage_with(const db::Stmt& st, rows::ColumnLookup& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    PrevailingWageRow row;
    row.employee_id = r.integer(cols[kPwEmployeeId]);
    row.employee_name = r.text(cols[kPwEmployeeName]);
    row.project_id = r.opt_integer(cols[kPwProjectId]);
    row.project_name = r.text(cols[kPwProjectName]);
    row.work_state = r.opt_text(cols[kPwWorkState]);
    row.hours = r.real(cols[kPwHours]);
    row.base_rate = r.real(cols[kPwBaseRate]);
    row.health_welfare_rate = r.real(cols[kPwHealthRate]);
    row.health_welfare_as_cash = r.int64_is_one(cols[kPwHealthCash]);
    row.pension_rate = r.real(cols[kPwPensionRate]);
    row.pension_as_cash = r.int64_is_one(cols[kPwPensionCash]);
    row.training_rate = r.real(cols[kPwTrainingRate]);
    row.training_as_cash = r.int64_is_one(cols[kPwTrainingCash]);
    row.other_fringe_rate = r.real(cols[kPwOtherRate]);
    row.other_fringe_as_cash = r.int64_is_one(cols[kPwOtherCash]);
    // The getters hand back plain values, so a bad column shows only in what finish returns; no
    // field may be used before it.
    return r.finish(std::move(row));
}

}  // namespace

DbResult<PrevailingWageRow> read_prevailing_wage_row(const db::Stmt& st) {
    rows::ColumnLookup cols(kPrevailingNames);
    return read_prevailing_wage_with(st, cols);
}

Result<std::vector<PrevailingWageRow>> prevailing_wage_rows(db::Database& db, std::string_view start_date,
                                                            std::string_view end_date) {
    auto guard = db::lock_connection(db);
    rows::ColumnLookup cols(kPrevailingNames);
    // Projects are joined with LEFT JOIN, so an allocation without one stays in the list as
    // 'Unassigned', while the inner joins need a paycheck, run and employee. Sorting uses p.name
    // itself, which is NULL there, and SQLite puts NULL first: an employee's unassigned lines
    // precede the named projects. Dates compare as text, which matches calendar order only for
    // zero-padded year-month-day values.
    return rows::mapped(guard->query_all(
        "SELECT e.id AS employee_id, e.first_name || ' ' || e.last_name AS employee_name, p.id AS project_id, "
        "COALESCE(p.name, 'Unassigned') AS project_name, wa.work_state AS work_state, wa.hours AS hours, "
        "COALESCE(wa.base_rate, wa.rate) AS base_rate, "
        "COALESCE(wa.health_welfare_rate, 0) AS health_welfare_rate, "
        "COALESCE(wa.health_welfare_as_cash, 0) AS health_welfare_as_cash, "
        "COALESCE(wa.pension_rate, 0) AS pension_rate, COALESCE(wa.pension_as_cash, 0) AS pension_as_cash, "
        "COALESCE(wa.training_rate, 0) AS training_rate, COALESCE(wa.training_as_cash, 0) AS training_as_cash, "
        "COALESCE(wa.other_fringe_rate, 0) AS other_fringe_rate, "
        "COALESCE(wa.other_fringe_as_cash, 0) AS other_fringe_as_cash "
        "FROM payroll_wage_allocations wa JOIN payroll_items pi ON pi.id = wa.payroll_item_id "
        "JOIN pay_runs pr ON pr.id = pi.pay_run_id JOIN employees e ON e.id = pi.employee_id "
        "LEFT JOIN projects p ON p.id = wa.project_id "
        "WHERE pr.status = 'processed' AND pr.pay_date >= ?1 AND pr.pay_date <= ?2 "
        "ORDER BY e.last_name, e.first_name, p.name",
        [&](const db::Stmt& st) { return read_prevailing_wage_with(st, cols); }, start_date, end_date));
}

}  // namespace qv::repo
