/*
 * Reads the payroll items of processed pay runs in two shapes: sums per employee, and one row per
 * paycheck. Each select function binds the two dates to its statement and passes query_all a row
 * reader that fills one model. The readers take columns by position, so a select list and its
 * reader must change together. A column that can't be read is reported by the reader's finish, and
 * rows::mapped carries the failure into the caller's Result.
 */
#include "repositories/reports/payroll_summary_rows.hpp"

#include <utility>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// Grouping by e.id keeps two employees of the same name on separate lines. SUM skips NULLs and
// gives NULL only where a group has nothing but NULLs, which COALESCE turns into 0. The joins drop
// an employee without a paycheck in the period, so no line of zeros appears for them.
constexpr std::string_view kPsLinesSql =
    "SELECT e.id, e.first_name || ' ' || e.last_name AS name, "
    "COALESCE(SUM(pi.regular_hours), 0), COALESCE(SUM(pi.overtime_hours), 0), COALESCE(SUM(pi.gross_pay), 0), "
    "COALESCE(SUM(pi.federal_tax), 0), COALESCE(SUM(pi.state_tax), 0), COALESCE(SUM(pi.social_security), 0), "
    "COALESCE(SUM(pi.medicare), 0), COALESCE(SUM(pi.other_deductions), 0), COALESCE(SUM(pi.total_deductions), 0), "
    "COALESCE(SUM(pi.net_pay), 0), "
    "COALESCE(SUM(pi.employer_social_security + pi.employer_medicare + pi.employer_futa + pi.employer_suta), 0), "
    "COALESCE(SUM(pi.retirement_employee), 0), COALESCE(SUM(pi.retirement_employer), 0), "
    "COALESCE(SUM(pi.health_insurance + pi.dental_insurance + pi.vision_insurance + pi.hsa_contribution), 0), "
    "COALESCE(SUM(pi.garnishment_amount), 0) "
    "FROM payroll_items pi JOIN pay_runs pr ON pr.id = pi.pay_run_id JOIN employees e ON e.id = pi.employee_id "
    "WHERE pr.status = 'processed' AND pr.pay_date >= ?1 AND pr.pay_date <= ?2 "
    "GROUP BY e.id, name ORDER BY name";

// The LEFT JOIN keeps a paycheck that names no check bank account; its bank name is then NULL.
// Ordering by pr.id after the date keeps the paychecks of two runs paid on the same day apart.
constexpr std::string_view kPsPaychecksSql =
    "SELECT pi.id, pr.id, pr.pay_run_number, pr.pay_date, e.first_name || ' ' || e.last_name, pi.check_number, "
    "pi.direct_deposit_file_id, ba.name, pi.gross_pay, pi.total_deductions, pi.net_pay "
    "FROM payroll_items pi JOIN pay_runs pr ON pr.id = pi.pay_run_id JOIN employees e ON e.id = pi.employee_id "
    "LEFT JOIN bank_accounts ba ON ba.id = pi.check_bank_account_id "
    "WHERE pr.status = 'processed' AND pr.pay_date >= ?1 AND pr.pay_date <= ?2 "
    "ORDER BY pr.pay_date, pr.id, e.last_name, e.first_name";

}  // namespace

DbResult<models::PayrollSummaryLine> read_payroll_summary_line(const db::Stmt& st) {
    rows::RowReader r(st);
    models::PayrollSummaryLine l;
    l.employee_id = r.integer(0);
    l.employee_name = r.text(1);
    // The order here must be that of columns 2 to 16 of kPsLinesSql, since the loop pairs them by
    // position alone: employer_taxes, the eleventh pointer, takes column 12. A figure added in one
    // place only would shift those after it without any type error.
    double* figures[] = {&l.regular_hours,    &l.overtime_hours,   &l.gross_pay,     &l.federal_tax,
                         &l.state_tax,        &l.social_security,  &l.medicare,      &l.other_deductions,
                         &l.total_deductions, &l.net_pay,          &l.employer_taxes, &l.retirement,
                         &l.employer_retirement, &l.benefits,      &l.garnishments};
    int column = 2;
    for (double* f : figures) *f = r.real(column++);
    return r.finish(std::move(l));
}

DbResult<models::PayrollSummaryPaycheck> read_payroll_paycheck_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::PayrollSummaryPaycheck p;
    p.check_number = r.opt_text(5);
    const auto dd_file = r.opt_integer(6);
    p.payroll_item_id = r.integer(0);
    p.pay_run_id = r.integer(1);
    p.pay_run_number = r.text(2);
    p.pay_date = r.text(3);
    p.employee_name = r.text(4);
    // A check number wins over a direct deposit file when a paycheck has both. The file id serves
    // only this choice and isn't kept in the model.
    p.paid_by = p.check_number ? "check" : dd_file ? "direct_deposit" : "not_printed";
    p.bank_account = r.opt_text(7);
    p.gross_pay = r.real(8);
    p.total_deductions = r.real(9);
    p.net_pay = r.real(10);
    return r.finish(std::move(p));
}

// An empty period, or a `from` later than `to`, gives an empty list and not a line of zeros,
// because the sums are grouped.
Result<std::vector<models::PayrollSummaryLine>> select_payroll_summary_lines(db::Connection& c,
                                                                             std::string_view from,
                                                                             std::string_view to) {
    return rows::mapped(c.query_all(kPsLinesSql, &read_payroll_summary_line, from, to));
}

Result<std::vector<models::PayrollSummaryPaycheck>> select_payroll_paychecks(db::Connection& c,
                                                                             std::string_view from,
                                                                             std::string_view to) {
    return rows::mapped(c.query_all(kPsPaychecksSql, &read_payroll_paycheck_row, from, to));
}

}  // namespace qv::repo
