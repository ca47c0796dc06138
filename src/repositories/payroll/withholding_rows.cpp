/*
 * Adds up the deductions and employer contributions of processed paychecks in one aggregate query
 * and maps the single result row to a struct.
 */
#include "repositories/payroll/withholding_rows.hpp"

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// Reads by position, in the order of the SELECT list below; swapping two columns there would
// silently swap two amounts, as they are all doubles.
DbResult<WithholdingSums> read_withholding_sums(const db::Stmt& st) {
    rows::RowReader r(st);
    WithholdingSums s;
    s.retirement_employee = r.real(0);
    s.retirement_employer = r.real(1);
    s.health = r.real(2);
    s.hsa = r.real(3);
    s.garnishment = r.real(4);
    s.other = r.real(5);
    return r.finish(s);
}

}  // namespace

// Without a GROUP BY the query returns one row even when no paycheck matches, and COALESCE makes
// its sums 0 instead of NULL.
Result<WithholdingSums> sum_period_withholdings(db::Database& db, std::string_view first_day,
                                                std::string_view last_day) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_row(
        "SELECT COALESCE(SUM(pi.retirement_employee), 0), COALESCE(SUM(pi.retirement_employer), 0), "
        "COALESCE(SUM(pi.health_insurance + pi.dental_insurance + pi.vision_insurance), 0), "
        "COALESCE(SUM(pi.hsa_contribution), 0), COALESCE(SUM(pi.garnishment_amount), 0), "
        "COALESCE(SUM(pi.other_deductions + pi.employer_fringe_cost), 0) "
        "FROM payroll_items pi JOIN pay_runs pr ON pr.id = pi.pay_run_id "
        "WHERE pr.status = 'processed' AND pr.pay_date >= ?1 AND pr.pay_date <= ?2",
        read_withholding_sums, first_day, last_day));
}

}  // namespace qv::repo
