/*
 * Refuses payroll figures at three points: as they are entered, once the paycheck is computed, and
 * after they have been added into the run's stored totals. The first two judge values handed in by
 * the caller, with a database lookup for an allocation's project, while the last reads the run's
 * row back through the caller's connection. Every check stops at its first failure, so the order
 * of the tests decides which message the user sees.
 */
#include "services/payroll/paycheck_checks.hpp"

#include "util/field_checks.hpp"

#include <string>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "services/payroll/payroll_figures.hpp"
#include "util/amount_limit.hpp"

namespace qv::payroll {

namespace {

// The index counts from zero and the label from one, so index 1 is reported as "Allocation 2
// hours".
Status check_allocation(db::Connection& c, const models::WageAllocationInput& a, std::size_t index) {
    const std::string n = "Allocation " + std::to_string(index + 1) + " ";
    const std::string hours = n + "hours", base = n + "base rate", health = n + "health and welfare rate",
                      pension = n + "pension rate", training = n + "training rate", other = n + "other fringe rate",
                      project = n + "project";
    if (auto r = check_payroll_figures({{a.hours, hours},
                                        {a.base_rate, base},
                                        {a.health_welfare_rate, health},
                                        {a.pension_rate, pension},
                                        {a.training_rate, training},
                                        {a.other_fringe_rate, other}});
        !r)
        return r;
    // Looked up last, so a line with both a bad figure and an unknown project is refused for the
    // figure.
    return db::require_row(c, "projects", a.project_id, project);
}

}  // namespace

Status check_payroll_input(db::Connection& c, const models::PayrollInput& in) {
    if (auto r = check_payroll_figures({{in.regular_hours, "Regular hours"},
                                        {in.overtime_hours, "Overtime hours"},
                                        {in.double_time_hours, "Double-time hours"},
                                        {in.vacation_hours, "Vacation hours"},
                                        {in.sick_hours, "Sick hours"},
                                        {in.bonus, "Bonus"},
                                        {in.commission, "Commission"},
                                        {in.tips, "Tips"},
                                        {in.cash_tips, "Cash tips"},
                                        {in.reimbursements, "Reimbursements"},
                                        {in.advance_amount, "Advance"},
                                        {in.advance_repayment, "Advance repayment"}});
        !r)
        return r;
    for (std::size_t i = 0; i < in.wage_allocations.size(); ++i)
        if (auto r = check_allocation(c, in.wage_allocations[i], i); !r) return r;
    // The paycheck's work state picks its state's tax: a state's code or none.
    return require_optional_state_code(in.work_state, "Work state");
}

Status check_computed_paycheck(const models::PayrollItem& p) {
    // Computed figures go through the limit check alone, not the one used for entered figures.
    // Gross pay comes first, so it is the one named when several are too large.
    for (const LabelledFigure f : {LabelledFigure{p.gross_pay, "Gross pay"},
                                   LabelledFigure{p.total_deductions, "Total deductions"},
                                   LabelledFigure{p.net_pay, "Net pay"},
                                   LabelledFigure{p.employer_fringe_cost, "Employer fringe cost"}})
        if (auto r = check_payroll_limit(f.value, f.label); !r) return r;
    return {};
}

Status check_pay_run_totals(db::Connection& c, std::int64_t pay_run_id) {
    auto within = c.query_row(
        "SELECT total_gross_pay, total_deductions, total_net_pay, total_employer_taxes FROM pay_runs WHERE id = ?1",
        [](db::Stmt& st) {
            // The four totals are reduced to one flag, which is why the message can't say which of
            // them was too large.
            for (int i = 0; i < 4; ++i)
                if (!amount_within_limit(st.get_double(i))) return false;
            return true;
        },
        pay_run_id);
    // An error here means the row is missing or the query failed; a false value inside a good
    // result means a total past the limit.
    if (!within) return fail(db::not_found_or_error(within.error(), "Pay run", pay_run_id));
    if (!*within) return fail(AppError::validation("The pay run's total is more than the program can hold"));
    return {};
}

}  // namespace qv::payroll
