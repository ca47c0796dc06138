/*
 * Works out the year's unemployment return from payroll totals, exempt payments, per-employee
 * wages and deposits. The reads share one transaction and finish before the first figure is filled
 * in, so a failed read returns its error and no partial return. The per-employee wages are first
 * turned into running taxable totals by quarter; those totals feed both the annual tax and the
 * quarterly liabilities.
 */
#include "services/payroll_tax/form_940.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "repositories/payroll_tax/tax_payment_sums.hpp"
#include "repositories/payroll_tax/tax_return_rows.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/payroll/tax_liability.hpp"
#include "services/payroll_tax/federal_figures.hpp"
#include "services/payroll_tax/form_941_lines.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"

namespace qv::payroll_tax {

namespace {

// The year's FUTA-taxable wages by quarter, cumulative: each employee's
// wages count until the year's wages (a previous system's first) reach the
// wage base. [k] is through quarter k (1..4); [0] is 0.
std::array<double, 5> cumulative_taxable_wages(const std::vector<repo::FutaWagesRow>& rows, double wage_base) {
    // The rows must come grouped by employee and in time order within each one, because the
    // running total restarts whenever the employee changes.
    std::array<double, 5> through{};
    std::size_t i = 0;
    while (i < rows.size()) {
        const std::int64_t employee = rows[i].employee_id;
        double paid = 0.0;
        std::array<double, 5> taxable{};
        for (; i < rows.size() && rows[i].employee_id == employee; ++i) {
            const auto& row = rows[i];
            // Only the movement of the capped total is taxable. With a base of 7000, wages of 5000
            // in quarter 1 and 4000 in quarter 2 give 5000 and then 7000 - 5000 = 2000. Negative
            // wages work the same way: a total falling from 8000 to 6000 takes 1000 back.
            const double before = std::min(wage_base, std::max(paid, 0.0));
            paid += row.wages;
            // A row outside quarters 1 to 4 uses up part of the base without being taxable here.
            // After 3000 of such wages, 5000 in quarter 1 adds only 7000 - 3000 = 4000.
            if (row.quarter >= 1 && row.quarter <= 4)
                taxable[static_cast<std::size_t>(row.quarter)] += std::min(wage_base, std::max(paid, 0.0)) - before;
        }
        double sum = 0.0;
        for (std::size_t q = 1; q <= 4; ++q) through[q] += (sum += taxable[q]);
    }
    // Rounding waits until every employee is added, so per-employee fractions of a cent do not
    // pile up.
    for (double& v : through) v = round_cents(v);
    return through;
}

// Expects a year that is already checked and a transaction that is already open; compute_form_940
// provides both.
Result<models::Form940Figures> read_form_940(db::Database& db, std::int32_t year) {
    auto summary = payroll::compute_tax_liability_summary(db, year);
    if (!summary) return fail(summary.error());
    auto settings = settings::load_company_settings(db);
    if (!settings) return fail(settings.error());
    auto exempt = repo::sum_futa_exempt_payments(db, year);
    if (!exempt) return fail(exempt.error());
    auto wages = repo::list_futa_wages_by_quarter(db, year);
    if (!wages) return fail(wages.error());
    const std::string y = std::to_string(year);
    auto deposits = repo::sum_tax_payments(db, "futa_940", y + "-01-01", y + "-12-31");
    if (!deposits) return fail(deposits.error());
    auto note = prior_payroll_note(db, year);
    if (!note) return fail(note.error());

    const FederalPayrollFigures& fed = federal_payroll_figures(year);
    const auto through = cumulative_taxable_wages(*wages, fed.futa_wage_base);
    const auto& ytd = summary->ytd_totals;
    models::Form940Figures f;
    f.year = year;
    f.company_name = settings->company_name;
    f.ein = settings->tax_id.value_or("");
    f.total_payments = ytd.total_gross_wages;
    f.taxable_futa_wages = through[4];
    f.exempt_fringe_benefits = round_cents(exempt->fringe_benefits);
    f.exempt_other = round_cents(exempt->exempt_employees);
    f.exempt_payments = round_cents(f.exempt_fringe_benefits + f.exempt_other);
    // What is left after taxable and exempt wages is the part over the wage base: 50000 paid, 2000
    // exempt and 7000 taxable leave 41000. The floor keeps it from going negative when exempt and
    // taxable amounts together exceed the payments.
    f.excess_payments = round_cents(std::max(0.0, f.total_payments - f.taxable_futa_wages - f.exempt_payments));
    f.subtotal = f.exempt_payments + f.excess_payments;
    f.futa_tax = round_cents(f.taxable_futa_wages * fed.futa_rate);
    f.total_futa_after = f.futa_tax;
    f.deposits = *deposits;
    // At most one of balance and overpayment is above zero, since each is the other's difference
    // floored at zero.
    f.balance_due = round_cents(std::max(0.0, f.futa_tax - f.deposits));
    f.overpayment = round_cents(std::max(0.0, f.deposits - f.futa_tax));
    // Each quarter's liability is the tax on the wages through it less the
    // tax on the wages before it, so the quarters add up to line 12.
    for (std::size_t q = 1; q <= 4; ++q)
        f.quarterly_futa.push_back(
            round_cents(round_cents(through[q] * fed.futa_rate) - round_cents(through[q - 1] * fed.futa_rate)));
    f.prior_payroll_note = std::move(*note);
    return f;
}

}  // namespace

Result<models::Form940Figures> compute_form_940(db::Database& db, std::int32_t year) {
    if (auto y = require_tax_year(year, "Year"); !y) return fail(y.error());
    return db::with_transaction(db, [&]() { return read_form_940(db, year); });
}

}  // namespace qv::payroll_tax
