/*
 * Turns the wage allocation rows of a date range into a report grouped by employee. Each row is
 * used twice: it is added to its employee's running totals and also kept as a line of its own. The
 * per-kind figures build up first; the fringe and package sums are derived from them after the
 * last row, and the grand totals are then added up from the finished employees. A failed read ends
 * the build before any report exists.
 */
#include "services/payroll/prevailing_wage.hpp"

#include <algorithm>
#include <string>
#include <tuple>
#include <unordered_map>

#include "repositories/payroll/prevailing_wage_rows.hpp"

namespace qv::payroll {

namespace {

models::PrevailingWageLine prevailing_wage_line(const repo::PrevailingWageRow& row) {
    models::PrevailingWageLine line;
    line.project_id = row.project_id;
    line.project_name = row.project_name;
    line.work_state = row.work_state;
    line.hours = row.hours;
    line.base_rate = row.base_rate;
    line.base_pay = row.hours * row.base_rate;
    line.health_welfare_rate = row.health_welfare_rate;
    // The row flags what is paid as cash and the line flags what goes to a plan, so each of the
    // four flags is inverted on the way.
    line.health_welfare_to_plan = !row.health_welfare_as_cash;
    line.pension_rate = row.pension_rate;
    line.pension_to_plan = !row.pension_as_cash;
    line.training_rate = row.training_rate;
    line.training_to_plan = !row.training_as_cash;
    line.other_fringe_rate = row.other_fringe_rate;
    line.other_fringe_to_plan = !row.other_fringe_as_cash;
    // Every fringe rate counts here, whether it goes to a plan or is paid as cash. 10 hours at a
    // base of 40.00 with 5.00 health and 3.00 pension give a package rate of 48.00 and an amount
    // of 480.00.
    line.total_package_rate =
        row.base_rate + row.health_welfare_rate + row.pension_rate + row.training_rate + row.other_fringe_rate;
    line.total_amount = row.hours * line.total_package_rate;
    return line;
}

// hours x rate onto the cash or the plan figure of one fringe kind.
void add_prevailing_fringe(double& to_plan, double& as_cash, double hours, double rate, bool cash) {
    (cash ? as_cash : to_plan) += hours * rate;
}

// Leaves the three derived sums untouched, so they mean nothing until finish_prevailing_totals has
// run.
void add_prevailing_row(models::PrevailingWageTotals& t, const repo::PrevailingWageRow& row) {
    t.total_hours += row.hours;
    t.total_base_pay += row.hours * row.base_rate;
    add_prevailing_fringe(t.health_welfare_to_plan, t.health_welfare_as_cash, row.hours, row.health_welfare_rate,
               row.health_welfare_as_cash);
    add_prevailing_fringe(t.pension_to_plan, t.pension_as_cash, row.hours, row.pension_rate, row.pension_as_cash);
    add_prevailing_fringe(t.training_to_plan, t.training_as_cash, row.hours, row.training_rate, row.training_as_cash);
    add_prevailing_fringe(t.other_fringe_to_plan, t.other_fringe_as_cash, row.hours, row.other_fringe_rate,
               row.other_fringe_as_cash);
}

// Assigns instead of adding, so it must follow the employee's last row; a second call would give
// the same result.
void finish_prevailing_totals(models::PrevailingWageTotals& t) {
    t.total_fringe_to_plan = t.health_welfare_to_plan + t.pension_to_plan + t.training_to_plan +
                             t.other_fringe_to_plan;
    t.total_fringe_as_cash = t.health_welfare_as_cash + t.pension_as_cash + t.training_as_cash +
                             t.other_fringe_as_cash;
    t.total_package = t.total_fringe_to_plan + t.total_base_pay + t.total_fringe_as_cash;
}

// Copies the derived sums along with the rest, so `t` has to be finished first. A figure added to
// the totals type needs its own line here to reach the grand totals.
void add_prevailing_totals(models::PrevailingWageTotals& sum, const models::PrevailingWageTotals& t) {
    sum.total_hours += t.total_hours;
    sum.total_base_pay += t.total_base_pay;
    sum.health_welfare_to_plan += t.health_welfare_to_plan;
    sum.health_welfare_as_cash += t.health_welfare_as_cash;
    sum.pension_to_plan += t.pension_to_plan;
    sum.pension_as_cash += t.pension_as_cash;
    sum.training_to_plan += t.training_to_plan;
    sum.training_as_cash += t.training_as_cash;
    sum.other_fringe_to_plan += t.other_fringe_to_plan;
    sum.other_fringe_as_cash += t.other_fringe_as_cash;
    sum.total_fringe_to_plan += t.total_fringe_to_plan;
    sum.total_fringe_as_cash += t.total_fringe_as_cash;
    sum.total_package += t.total_package;
}

}  // namespace

Result<models::PrevailingWageReport> build_prevailing_wage_report(db::Database& db, std::string_view start_date,
                                                                  std::string_view end_date) {
    auto rows = repo::prevailing_wage_rows(db, start_date, end_date);
    if (!rows) return fail(rows.error());

    models::PrevailingWageReport report;
    report.start_date = std::string(start_date);
    report.end_date = std::string(end_date);
    std::unordered_map<std::int64_t, std::size_t> index_of;  // employee id -> position in `employees`
    for (const auto& row : *rows) {
        // The size is the position a new employee will get and is ignored for a known one, so an
        // employee's rows need not be adjacent: ids 7, 9, 7 land at 0, 1, 0.
        auto [it, added] = index_of.try_emplace(row.employee_id, report.employees.size());
        if (added) {
            report.employees.emplace_back();
            report.employees.back().employee_id = row.employee_id;
            report.employees.back().employee_name = row.employee_name;
        }
        // Looked up by position after any append, since growing the vector can move the employees
        // and leave an older reference dangling.
        auto& employee = report.employees[it->second];
        add_prevailing_row(employee, row);
        employee.projects.push_back(prevailing_wage_line(row));
    }
    // By the full name as written (byte order), then id, so that equal names
    // come out the same way every time.
    std::sort(report.employees.begin(), report.employees.end(), [](const auto& a, const auto& b) {
        return std::tie(a.employee_name, a.employee_id) < std::tie(b.employee_name, b.employee_id);
    });
    // The sort has moved the employees, so the positions in `index_of` no longer apply from here
    // on.
    for (auto& employee : report.employees) {
        finish_prevailing_totals(employee);
        add_prevailing_totals(report.totals, employee);
    }
    return report;
}

}  // namespace qv::payroll
