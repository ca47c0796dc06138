/*
 * Keeps workers' compensation classes and their employees, and prices a period's payroll by class.
 * Saving a class cleans its text first and validates the cleaned copy, so what is checked is what
 * gets stored. The report turns each payroll group into one priced line and then totals the
 * rounded lines. Most of the remaining functions pass straight through to the repository and hand
 * back its errors.
 */
#include "services/payroll/workers_comp.hpp"

#include <string>

#include "db/connection.hpp"
#include "repositories/payroll/workers_comp_rows.hpp"
#include "services/payroll/payroll_figures.hpp"
#include "util/money.hpp"
#include "util/text_case.hpp"
#include "util/unicode_space.hpp"

namespace qv::payroll {

namespace {

// Trimmed; none when nothing is left.
std::optional<std::string> class_text_or_none(const std::optional<std::string>& text) {
    // Blank text and absent text both become none, so an optional field is never stored as an
    // empty or all-space string.
    if (!text) return std::nullopt;
    const std::string_view t = util::trim_unicode_space(*text);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

// Works on its own copy and has to run before check_workers_comp_class, whose empty test would let
// a code of spaces through.
models::WorkersCompClass cleaned_class(models::WorkersCompClass c) {
    c.code = std::string(util::trim_unicode_space(c.code));
    c.description = class_text_or_none(c.description);
    if (auto state = class_text_or_none(c.state)) c.state = util::to_upper_utf8(*state);
    else c.state.reset();
    return c;
}

// Expects a cleaned class. A rate of zero is accepted; one that is not negative must still pass
// the shared payroll limit.
Status check_workers_comp_class(const models::WorkersCompClass& c) {
    if (c.code.empty()) return fail(AppError::validation("Enter the class code from your policy, e.g. 8810."));
    if (c.rate_per_100 < 0) return fail(AppError::validation("The rate can't be negative."));
    return check_payroll_limit(c.rate_per_100, "Rate");
}

// Meant for a count above zero: 1 gives "1 employee is", 3 gives "3 employees are".
std::string class_still_assigned_message(std::int64_t n) {
    return std::to_string(n) + (n == 1 ? " employee is" : " employees are") +
           " still in this class. Move them to another class first, or mark it inactive.";
}

models::WorkersCompReportLine priced_workers_comp_line(const repo::WorkersCompPayrollGroup& g,
                                                      bool include_overtime_premium) {
    models::WorkersCompReportLine line;
    line.class_id = g.class_id;
    line.code = g.code;
    line.description = g.description;
    line.rate_per_100 = g.rate_per_100;
    line.employee_count = g.employee_count;
    // Holds what is taken out of payroll, so the line's overtime_premium reads 0 when the premium
    // is included, even if overtime was paid.
    const double excluded = include_overtime_premium ? 0.0 : round_cents(g.overtime_premium);
    // Gross 10000, overtime premium 400 and tips 600 leave 9000 reportable; at a rate of 2.50 the
    // premium is 225.00. With the overtime premium included it is 9400 and 235.00. Tips are taken
    // out either way.
    line.reportable_payroll = round_cents(g.gross - excluded - g.tips);
    // Priced from the rounded payroll, so the premium can be recomputed from the figures on the
    // line.
    line.premium = round_cents(line.reportable_payroll / 100.0 * g.rate_per_100);
    line.gross_wages = round_cents(g.gross);
    line.tips = round_cents(g.tips);
    line.overtime_premium = excluded;
    return line;
}

}  // namespace

Result<std::vector<models::WorkersCompClass>> load_workers_comp_classes(db::Database& db) {
    return repo::list_workers_comp_class_rows(db);
}

Result<std::int64_t> store_workers_comp_class(db::Database& db, models::WorkersCompClass c) {
    c = cleaned_class(std::move(c));
    if (auto ok = check_workers_comp_class(c); !ok) return fail(ok.error());
    // The presence of an id alone decides between insert and update; the code is not looked up to
    // find an existing class.
    if (!c.id) return repo::insert_workers_comp_class_row(db, c);
    if (auto ok = repo::update_workers_comp_class_row(db, *c.id, c); !ok) return fail(ok.error());
    return *c.id;
}

Status remove_workers_comp_class(db::Database& db, std::int64_t class_id) {
    // Counting inside the transaction ties the answer to the delete that relies on it. A failed
    // count stops the removal instead of passing for zero employees.
    return db::with_transaction(db, [&]() -> Status {
        auto assigned = repo::count_workers_comp_class_employees(db, class_id);
        if (!assigned) return fail(assigned.error());
        if (*assigned > 0) return fail(AppError::validation(class_still_assigned_message(*assigned)));
        return repo::delete_workers_comp_class_row(db, class_id);
    });
}

Result<std::optional<std::int64_t>> load_employee_workers_comp_class(db::Database& db, std::int64_t employee_id) {
    return repo::employee_workers_comp_class_row(db, employee_id);
}

Status assign_employee_workers_comp_class(db::Database& db, std::int64_t employee_id,
                                          std::optional<std::int64_t> class_id) {
    // No class means the employee's row is deleted, not kept with an empty value.
    if (!class_id) return repo::delete_employee_workers_comp_row(db, employee_id);
    return repo::upsert_employee_workers_comp_row(db, employee_id, *class_id);
}

Result<models::WorkersCompReport> build_workers_comp_report(db::Database& db, std::string_view start_date,
                                                            std::string_view end_date,
                                                            bool include_overtime_premium) {
    auto groups = repo::workers_comp_payroll_groups(db, start_date, end_date);
    if (!groups) return fail(groups.error());
    models::WorkersCompReport report;
    report.start_date = std::string(start_date);
    report.end_date = std::string(end_date);
    report.include_overtime_premium = include_overtime_premium;
    double reportable = 0.0;
    double premium = 0.0;
    for (const auto& g : *groups) {
        report.lines.push_back(priced_workers_comp_line(g, include_overtime_premium));
        // Sums the lines' rounded amounts, not the raw groups, so the totals match what a reader
        // gets by adding up the lines: premiums of 10.004 and 10.004 total 20.00. With no groups
        // the report has no lines and both totals are 0.
        reportable += report.lines.back().reportable_payroll;
        premium += report.lines.back().premium;
    }
    report.total_reportable = round_cents(reportable);
    report.total_premium = round_cents(premium);
    return report;
}

}  // namespace qv::payroll
