/*
 * Keeps an employee's pay from earlier in a tax year as opening balances: it lists, checks, stores
 * and deletes them. Storing passes through gates in a fixed order: the tax year, the figures
 * against each other, each amount alone with rounding to cents, and last, inside a transaction,
 * the employee and the absence of live paychecks. A separate check compares withholdings with the
 * federal rates and returns messages; storing does not call it, so its findings block nothing.
 * Both paths take their federal figures by the tax year of the balances.
 */
#include "services/payroll/prior_payroll.hpp"

#include <fmt/format.h>

#include <cmath>
#include <string_view>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "repositories/payroll/pay_run_store.hpp"
#include "repositories/payroll/prior_payroll_rows.hpp"
#include "services/payroll/payroll_figures.hpp"
#include "services/payroll_tax/federal_figures.hpp"
#include "util/dates.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"

namespace qv::payroll {

namespace {

// Amounts closer than half a cent count as equal in the caps tests.
constexpr double kPriorCapSlack = 0.005;
// A withholding within a dollar of its rate's figure ties.
constexpr double kPriorWithholdingSlack = 1.0;

constexpr std::string_view kPriorOpenRunRefusal =
    "This employee already has a pay run for this year (draft, approved, or processed). Opening balances must be "
    "entered BEFORE any payroll is created for the year: each check's year-to-date wage caps are locked in when the "
    "run is created and are not recomputed when it is approved or processed, so an existing run would keep the wrong "
    "caps. To fix it: (1) delete or void this year's pay runs for this employee under Payroll \u2192 Pay Runs, (2) "
    "enter these opening balances, then (3) re-create the runs oldest-first so each check recomputes against the "
    "corrected year-to-date. If any of those checks were already paid out, ask your accountant before voiding "
    "anything.";

// The as-of date must be a real, zero-padded day of the tax year: pay-run
// creation compares it with pay dates as text.
bool prior_as_of_in_year(const models::PriorPayroll& p) {
    // A text that does not parse and a real day of another year both give false and share one
    // refusal. For tax year 2025, 2025-06-30 passes and 2024-12-31 does not.
    auto day = dates::parse_civil_date(p.as_of);
    return day && day->year == p.tax_year;
}

// Names the first negative amount in list order, in lower case to suit its message; zero passes.
// The amounts not listed, such as state tax, tips and the employer taxes, are left to the check in
// prior_in_cents.
std::optional<std::string> prior_negative_label(const models::PriorPayroll& p) {
    const std::pair<double, const char*> checked[] = {
        {p.gross_wages, "gross wages"},
        {p.box1_wages, "box 1 wages"},
        {p.federal_tax, "federal tax"},
        {p.ss_taxable_wages, "Social Security taxable wages"},
        {p.medicare_taxable_wages, "Medicare taxable wages"},
    };
    for (const auto& [amount, label] : checked)
        if (amount < 0) return std::string(label);
    return std::nullopt;
}

// The first refusal of the figures alone, as the message without its prefix.
std::optional<std::string> prior_figure_refusal(const models::PriorPayroll& p) {
    if (!prior_as_of_in_year(p))
        return fmt::format("The 'as of' date must fall inside tax year {} (got {}).", p.tax_year, p.as_of);
    // Comes before the cap tests, so those compare wages already known not to be negative.
    if (auto label = prior_negative_label(p)) return fmt::format("{} cannot be negative", *label);
    // The base depends on the year, which store_prior_payroll has checked before calling this.
    const double base = payroll_tax::federal_payroll_figures(p.tax_year).social_security_wage_base;
    // The figures are still unrounded here, hence the slack: with a base of 100,000.00, an entry
    // of 100,000.004 passes and is later stored as the base, while 100,000.01 is refused.
    if (p.ss_taxable_wages > base + kPriorCapSlack)
        return fmt::format(
            "Social Security taxable wages (${:.2f}) exceed the {} wage base (${:.2f}) \u2014 that can never happen "
            "on a correct payroll register. Did you enter MEDICARE wages (which are uncapped) in the Social Security "
            "field?",
            p.ss_taxable_wages, p.tax_year, base);
    // Equal figures pass, the normal case below the wage base; 50,000.00 of Social Security wages
    // against 48,000.00 of Medicare wages is refused.
    if (p.ss_taxable_wages > p.medicare_taxable_wages + kPriorCapSlack)
        return fmt::format(
            "Social Security taxable wages (${:.2f}) exceed Medicare taxable wages (${:.2f}). Both taxes share the "
            "same wage base and only Social Security is capped, so Medicare wages are always at least equal \u2014 "
            "one of these figures is wrong.",
            p.ss_taxable_wages, p.medicare_taxable_wages);
    if (p.ss_tips > p.ss_taxable_wages + kPriorCapSlack)
        return fmt::format(
            "Social Security tips (${:.2f}) exceed total Social Security taxable wages (${:.2f}) \u2014 tips are "
            "part of the taxable wages, not in addition to them.",
            p.ss_tips, p.ss_taxable_wages);
    return std::nullopt;
}

// Every figure not negative and within the limit, then each rounded to cents
// as it is stored.
Result<models::PriorPayroll> prior_in_cents(models::PriorPayroll p) {
    // The pointers lead into the by-value parameter, so the loop rounds this function's own copy
    // and the caller's figures stay as entered. An amount left out of this list would be stored
    // neither checked nor rounded.
    const std::pair<double*, const char*> figures[] = {
        {&p.gross_wages, "Gross wages"},
        {&p.box1_wages, "Box 1 wages"},
        {&p.federal_tax, "Federal tax"},
        {&p.state_tax, "State tax"},
        {&p.state_wages, "State wages"},
        {&p.ss_taxable_wages, "Social Security taxable wages"},
        {&p.employee_ss_tax, "Social Security withheld"},
        {&p.medicare_taxable_wages, "Medicare taxable wages"},
        {&p.employee_medicare_tax, "Medicare withheld"},
        {&p.ss_tips, "Social Security tips"},
        {&p.employer_ss_tax, "Employer Social Security"},
        {&p.employer_medicare_tax, "Employer Medicare"},
        {&p.employer_futa, "Employer FUTA"},
    };
    for (const auto& [value, label] : figures) {
        // Checked before rounding, so the check sees the amount as entered: -0.004 reaches it as a
        // negative, not as a zero. The first failure ends the loop and discards the copy.
        if (auto r = check_payroll_figure(*value, label); !r) return fail(r.error());
        *value = round_cents(*value);
    }
    return p;
}

}  // namespace

Result<std::vector<models::PriorPayroll>> load_prior_payroll(db::Database& db, std::int64_t employee_id) {
    return repo::list_prior_payroll(db, employee_id);
}

// The tests are independent and all run, so one mistyped wage figure can yield several messages,
// for instance one for the employee's and one for the employer's share. An empty result means only
// that nothing looked odd here, not that storing will succeed.
std::vector<std::string> check_prior_payroll_figures(const models::PriorPayroll& p) {
    std::vector<std::string> out;
    const payroll_tax::FederalPayrollFigures& fed = payroll_tax::federal_payroll_figures(p.tax_year);
    // Serves both shares, as employee and employer pay the same rate. At 6.2%, wages of 10,000.00
    // expect 620.00: 620.90 withheld is accepted, 622.00 is reported.
    const double ss_expected = p.ss_taxable_wages * fed.social_security_rate;
    if (std::fabs(p.employee_ss_tax - ss_expected) > kPriorWithholdingSlack)
        out.push_back(fmt::format(
            "Social Security withheld (${:.2f}) doesn't match 6.2% of the Social Security wages you entered "
            "(expected \u2248 ${:.2f}). One of the two is likely a typo.",
            p.employee_ss_tax, ss_expected));
    if (std::fabs(p.employer_ss_tax - ss_expected) > kPriorWithholdingSlack)
        out.push_back(fmt::format(
            "Employer Social Security (${:.2f}) doesn't match 6.2% of the Social Security wages (expected \u2248 "
            "${:.2f}).",
            p.employer_ss_tax, ss_expected));
    // The additional rate falls on the employee alone and only on wages above the threshold; the
    // max keeps lower wages from reducing the tax. At 1.45% and 0.9% over 200,000, wages of
    // 250,000.00 expect 3,625.00 from the employer and 3,625.00 + 450.00 = 4,075.00 from the
    // employee.
    const double medicare = p.medicare_taxable_wages;
    const double employer_medicare = medicare * fed.medicare_rate;
    const double employee_medicare =
        employer_medicare +
        fed.additional_medicare_rate * std::max(medicare - fed.additional_medicare_threshold, 0.0);
    if (std::fabs(p.employee_medicare_tax - employee_medicare) > kPriorWithholdingSlack)
        out.push_back(fmt::format(
            "Medicare withheld (${:.2f}) doesn't match 1.45% of the Medicare wages (plus 0.9% over $200,000 where it "
            "applies; expected \u2248 ${:.2f}).",
            p.employee_medicare_tax, employee_medicare));
    if (std::fabs(p.employer_medicare_tax - employer_medicare) > kPriorWithholdingSlack)
        out.push_back(fmt::format(
            "Employer Medicare (${:.2f}) doesn't match 1.45% of the Medicare wages (expected \u2248 ${:.2f}).",
            p.employer_medicare_tax, employer_medicare));
    if (p.box1_wages > p.gross_wages + kPriorCapSlack)
        out.push_back(fmt::format(
            "Federal taxable wages / Box 1 (${:.2f}) exceed gross wages (${:.2f}). Box 1 is usually gross minus "
            "pre-tax deductions \u2014 verify both figures.",
            p.box1_wages, p.gross_wages));
    // Measured against the box 1 wages, not the gross, because pre-tax deductions have already
    // left the amount this tax is figured on.
    if (p.federal_tax > p.box1_wages + kPriorCapSlack)
        out.push_back(fmt::format(
            "Federal income tax withheld (${:.2f}) exceeds the federal taxable wages (${:.2f}) \u2014 verify both "
            "figures.",
            p.federal_tax, p.box1_wages));
    // 43.00 rather than the 42.00 the text names leaves room for rounding in
    // the previous system's register.
    if (p.employer_futa > 43.0)
        out.push_back(fmt::format(
            "Employer FUTA (${:.2f}) exceeds the usual per-employee maximum of $42.00 ($7,000 wage base \u00d7 0.6% "
            "net rate). That can be right in a credit-reduction state \u2014 otherwise verify the figure.",
            p.employer_futa));
    return out;
}

// The year is checked first because the figure tests look up the wage base by it. Refusals of the
// input alone come before the transaction, so bad figures never open one.
Result<std::int64_t> store_prior_payroll(db::Database& db, const models::PriorPayroll& given) {
    if (auto y = require_tax_year(given.tax_year, "Tax year"); !y) return fail(y.error());
    if (auto refusal = prior_figure_refusal(given)) return fail(AppError::validation(std::move(*refusal)));
    auto p = prior_in_cents(given);
    if (!p) return fail(p.error());
    // The test and the upsert share one transaction: a run created between
    // them would otherwise keep caps computed without these balances.
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        // Without this, a count of zero below could not tell an employee with no runs from one
        // that does not exist.
        if (auto r = db::require_row(c, "employees", p->employee_id, "Employee"); !r) return fail(r.error());
        auto live = repo::count_live_paychecks_in_year(db, p->employee_id, std::to_string(p->tax_year));
        // A failed count is returned as an error and never taken as zero, which would let the
        // balances through.
        if (!live) return fail(live.error());
        // One live paycheck in the year is enough to refuse, and this holds for replacing balances
        // already stored as well as for a first entry.
        if (*live > 0) return fail(AppError::validation(std::string(kPriorOpenRunRefusal)));
        // Writes the copy rounded to cents, not the figures as given.
        return repo::upsert_prior_payroll(db, *p);
    });
}

// Takes the id of the balance row, not of the employee, and hands back the repository's status
// unchanged.
Status remove_prior_payroll(db::Database& db, std::int64_t id) { return repo::delete_prior_payroll_row(db, id); }

}  // namespace qv::payroll
