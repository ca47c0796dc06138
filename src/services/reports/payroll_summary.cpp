/*
 * Reads the employee lines and the paychecks of a period under one hold of the connection lock,
 * adds the lines up into the report's totals and hands both lists over. If either read fails, its
 * error is returned and no partial report.
 */
#include "db/connection.hpp"
#include "repositories/reports/payroll_summary_rows.hpp"
#include "services/reports/management_reports.hpp"

namespace qv::reports {

Result<models::PayrollSummaryReport> compute_payroll_summary(db::Database& db, std::string_view start_date,
                                                             std::string_view end_date) {
    auto g = db::lock_connection(db);
    auto& conn = g.conn();
    auto lines = repo::select_payroll_summary_lines(conn, start_date, end_date);
    if (!lines) return fail(lines.error());
    auto paychecks = repo::select_payroll_paychecks(conn, start_date, end_date);
    if (!paychecks) return fail(paychecks.error());
    models::PayrollSummaryReport r;
    r.start_date = std::string(start_date);
    r.end_date = std::string(end_date);
    auto& t = r.totals;
    // Plain sums without rounding: gross pay of 1000.00 and 1500.50 gives 2500.50. The paychecks
    // take no part in the totals.
    for (const auto& l : *lines) {
        t.regular_hours += l.regular_hours;
        t.overtime_hours += l.overtime_hours;
        t.gross_pay += l.gross_pay;
        t.federal_tax += l.federal_tax;
        t.state_tax += l.state_tax;
        t.social_security += l.social_security;
        t.medicare += l.medicare;
        t.other_deductions += l.other_deductions;
        t.total_deductions += l.total_deductions;
        t.net_pay += l.net_pay;
        t.employer_taxes += l.employer_taxes;
        t.retirement += l.retirement;
        t.employer_retirement += l.employer_retirement;
        t.benefits += l.benefits;
        t.garnishments += l.garnishments;
    }
    // Moved only now, because the loop above still had to read the lines.
    r.employees = std::move(*lines);
    r.paychecks = std::move(*paychecks);
    return r;
}

}  // namespace qv::reports
