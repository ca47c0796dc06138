/*
 * Reads processed payroll out of the database for tax figures: SQL does the adding and the C++
 * side maps result columns by position. Four of the functions choose runs by pay date, while
 * count_employees_paid_for_day goes by the pay period around a day. read_payroll_period_sums fills
 * a caller's struct from two queries; the others return the answer of a single one. The functions
 * share no state beyond the connection, which each one locks for as long as it runs.
 */
#include "repositories/payroll/tax_liability_rows.hpp"

#include "db/connection.hpp"
#include "repositories/payroll/paycheck_state_sql.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// Maps the sums by column position, so the SELECT list in read_payroll_period_sums and these
// indexes have to change together. The period comes in by value and goes back out with only the
// read fields replaced, which is how the caller's label and dates survive. A column that fails to
// read surfaces at finish.
DbResult<models::TaxLiabilityPeriod> read_liability_period_sums(const db::Stmt& st, models::TaxLiabilityPeriod p) {
    rows::RowReader r(st);
    p.total_gross_wages = r.real(0);
    p.social_security = r.real(1);
    p.medicare = r.real(2);
    p.futa = r.real(3);
    p.suta = r.real(4);
    p.employee_federal_tax = r.real(5);
    p.employee_state_tax = r.real(6);
    p.employee_social_security = r.real(7);
    p.employee_medicare = r.real(8);
    p.tips = r.real(9);
    p.pretax_retirement = r.real(10);
    p.sec125 = r.real(11);
    p.ss_taxable_wages = r.real(12);
    p.medicare_taxable_wages = r.real(13);
    p.pay_run_count = r.int32(14);
    return r.finish(std::move(p));
}

}  // namespace

// Runs two queries under one lock and writes to the caller's struct only when both have succeeded.
// The aggregates have no GROUP BY, so a period without paychecks still gives one row, and COALESCE
// turns its NULL sums into 0.
Status read_payroll_period_sums(db::Database& db, std::string_view first_day, std::string_view last_day,
                                std::string_view state_collected_tax, models::TaxLiabilityPeriod& period) {
    auto guard = db::lock_connection(db);
    auto sums = guard->query_row(
        "SELECT COALESCE(SUM(pi.gross_pay), 0), COALESCE(SUM(pi.employer_social_security), 0), "
        "COALESCE(SUM(pi.employer_medicare), 0), COALESCE(SUM(pi.employer_futa), 0), "
        "COALESCE(SUM(pi.employer_suta), 0), COALESCE(SUM(pi.federal_tax), 0), COALESCE(SUM(pi.state_tax), 0), "
        "COALESCE(SUM(pi.social_security), 0), COALESCE(SUM(pi.medicare), 0), "
        "COALESCE(SUM(pi.tips + pi.cash_tips), 0), COALESCE(SUM(pi.retirement_employee), 0), "
        "COALESCE(SUM(CASE WHEN COALESCE(e.health_insurance_pretax, 0) <> 0 "
        "THEN pi.health_insurance + pi.dental_insurance + pi.vision_insurance ELSE 0 END + pi.hsa_contribution), 0), "
        "COALESCE(SUM(pi.ss_taxable_wages), 0), COALESCE(SUM(pi.medicare_taxable_wages), 0), "
        "COUNT(DISTINCT pr.id) "
        "FROM payroll_items pi JOIN pay_runs pr ON pr.id = pi.pay_run_id JOIN employees e ON e.id = pi.employee_id "
        "WHERE pr.status = 'processed' AND pr.pay_date >= ?1 AND pr.pay_date <= ?2",
        [&](const db::Stmt& st) { return read_liability_period_sums(st, period); }, first_day, last_day);
    if (!sums) return fail(AppError::from_sqlite(sums.error()));
    // Local tax has a query of its own because a paycheck can have several payroll_local_taxes
    // rows. Joined into the first query, they would repeat the paycheck: 1000 gross with two local
    // taxes would count as 2000.
    auto county = guard->query_row(
        "SELECT COALESCE(SUM(lt.tax_amount), 0) FROM payroll_local_taxes lt "
        "JOIN local_tax_definitions d ON d.id = lt.local_tax_id JOIN payroll_items pi ON pi.id = lt.payroll_item_id "
        "JOIN pay_runs pr ON pr.id = pi.pay_run_id WHERE pr.status = 'processed' AND pr.pay_date >= ?1 "
        "AND pr.pay_date <= ?2 AND COALESCE(lt.is_employer_paid, 0) = 0 AND d.name = ?3",
        [](const db::Stmt& st) { return rows::read_real(st, 0); }, first_day, last_day, state_collected_tax);
    if (!county) return fail(AppError::from_sqlite(county.error()));
    // Reached only after both reads succeeded, so an error leaves the caller's period as it was.
    // This replaces the whole struct, including the old county amount carried along in the copy,
    // so the county sum has to be set afterwards.
    period = std::move(*sums);
    period.employee_county_tax = *county;
    return {};
}

// Groups by the state expression of the paycheck. Local tax comes from a subquery per paycheck
// instead of a join, so state tax and SUTA are added once however many local taxes the paycheck
// has. A paycheck without a matching local tax gives NULL there, which the outer SUM skips.
Result<std::vector<StatePeriodSums>> read_state_period_sums(db::Database& db, std::string_view first_day,
                                                           std::string_view last_day,
                                                           std::string_view state_collected_tax) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_all(
        "SELECT " QV_PAYCHECK_STATE_SQL " AS state_code, COALESCE(SUM(pi.state_tax), 0), "
        "COALESCE(SUM((SELECT SUM(lt.tax_amount) FROM payroll_local_taxes lt "
        "JOIN local_tax_definitions d ON d.id = lt.local_tax_id WHERE lt.payroll_item_id = pi.id "
        "AND COALESCE(lt.is_employer_paid, 0) = 0 AND d.name = ?3)), 0), COALESCE(SUM(pi.employer_suta), 0) "
        "FROM payroll_items pi JOIN pay_runs pr ON pr.id = pi.pay_run_id JOIN employees e ON e.id = pi.employee_id "
        "WHERE pr.status = 'processed' AND pr.pay_date >= ?1 AND pr.pay_date <= ?2 "
        "GROUP BY state_code ORDER BY state_code",
        [](const db::Stmt& st) -> DbResult<StatePeriodSums> {
            rows::RowReader r(st);
            StatePeriodSums s;
            s.state_code = r.text(0);
            s.state_tax = r.real(1);
            s.county_tax = r.real(2);
            s.suta = r.real(3);
            return r.finish(std::move(s));
        },
        first_day, last_day, state_collected_tax));
}

// An employee with several paychecks in the period counts once. Unlike
// count_employees_paid_for_day, this tests neither gross pay nor voiding, so a paycheck of 0 also
// counts its employee.
Result<std::int64_t> count_paid_employees(db::Database& db, std::string_view first_day, std::string_view last_day) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_row(
        "SELECT COUNT(DISTINCT pi.employee_id) FROM payroll_items pi JOIN pay_runs pr ON pr.id = pi.pay_run_id "
        "WHERE pr.status = 'processed' AND pr.pay_date >= ?1 AND pr.pay_date <= ?2",
        [](const db::Stmt& st) { return rows::read_integer(st, 0); }, first_day, last_day));
}

// The NOT EXISTS test matches run and employee together, so a voiding run that holds one of ten
// paychecks removes only that employee's. A voiding run that is not yet processed removes nothing.
// The pay date plays no part: a period of 1 to 15 March counts for 12 March even when it is paid
// on the 20th.
Result<std::int64_t> count_employees_paid_for_day(db::Database& db, std::string_view day) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_row(
        "SELECT COUNT(DISTINCT pi.employee_id) FROM payroll_items pi JOIN pay_runs pr ON pr.id = pi.pay_run_id "
        "WHERE pr.status = 'processed' AND pr.voids_run_id IS NULL AND pi.gross_pay > 0 "
        "AND pr.pay_period_start <= ?1 AND pr.pay_period_end >= ?1 "
        "AND NOT EXISTS (SELECT 1 FROM pay_runs v JOIN payroll_items vi ON vi.pay_run_id = v.id "
        "WHERE v.voids_run_id = pr.id AND v.status = 'processed' AND vi.employee_id = pi.employee_id)",
        [](const db::Stmt& st) { return rows::read_integer(st, 0); }, day));
}

// Each paycheck adds its excess over the threshold after it minus the excess before it. With a
// threshold of 200000, an opening balance of 150000 and paychecks of 40000, 30000 and 10000,
// `earlier` is 150000, 190000 and 220000, and the parts are 0, 20000 and 10000. A negative
// paycheck takes its part back the same way.
Result<double> sum_medicare_wages_above(db::Database& db, std::string_view first_day, std::string_view last_day,
                                        double threshold) {
    auto guard = db::lock_connection(db);
    // The inner query starts at the beginning of the year and the first day is applied only
    // outside it; filtering inside would drop earlier paychecks from the running total. An
    // employee's first paycheck has no preceding rows, so the window sum is NULL and becomes 0.
    // The wages are coalesced too, because SQLite's two-argument MAX returns NULL when either
    // argument is NULL.
    auto sum = guard->query_row(
        "WITH paid AS (SELECT pr.pay_date AS pay_date, COALESCE(pi.medicare_taxable_wages, 0) AS wages, "
        "COALESCE((SELECT SUM(pp.medicare_taxable_wages) FROM prior_payroll pp WHERE pp.employee_id = pi.employee_id "
        "AND pp.tax_year = CAST(substr(?1, 1, 4) AS INTEGER)), 0) + "
        "COALESCE(SUM(COALESCE(pi.medicare_taxable_wages, 0)) OVER (PARTITION BY pi.employee_id "
        "ORDER BY pr.pay_date, pr.id, pi.id ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0) AS earlier "
        "FROM payroll_items pi JOIN pay_runs pr ON pr.id = pi.pay_run_id "
        "WHERE pr.status = 'processed' AND substr(pr.pay_date, 1, 4) = substr(?1, 1, 4) AND pr.pay_date <= ?2) "
        "SELECT COALESCE(SUM(MAX(earlier + wages - ?3, 0) - MAX(earlier - ?3, 0)), 0) FROM paid "
        "WHERE pay_date >= ?1",
        [](const db::Stmt& st) { return rows::read_real(st, 0); }, first_day, last_day, threshold);
    if (!sum) return fail(AppError::from_sqlite(sum.error()));
    return *sum;
}

}  // namespace qv::repo
