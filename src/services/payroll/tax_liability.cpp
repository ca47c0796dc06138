/*
 * Adds up the processed payroll of a date range into one period, then builds a calendar year from
 * five such periods and works the annual federal return from the last of them. Each period is
 * filled in a fixed order: the payroll sums, the company's home state, the state and local lines,
 * and finally the totals derived from them. Both year-level entry points check the year, open a
 * transaction and share one helper that does the reading. Errors travel up as results, so the
 * first failed read ends the whole call and no partly filled summary is returned.
 */
#include "services/payroll/tax_liability.hpp"

#include <algorithm>
#include <string>

#include "db/connection.hpp"
#include "repositories/payroll/tax_liability_rows.hpp"
#include "repositories/payroll_tax/state_code.hpp"
#include "repositories/payroll_tax/tax_payment_sums.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/payroll/liability_lines.hpp"
#include "services/payroll_tax/builtin_state_tables.hpp"
#include "services/payroll_tax/federal_figures.hpp"
#include "services/payroll_tax/form_941_lines.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"

namespace qv::payroll {

namespace {

struct LiabilityQuarterDays {
    const char* first;
    const char* last;
};
// Month and day suffixes joined to the year text: for 2026, index 1 gives 2026-04-01 to
// 2026-06-30, labelled 2026-Q2. No quarter ends in February, so fixed last days hold in leap years
// too.
constexpr LiabilityQuarterDays kLiabilityQuarters[] = {{"-01-01", "-03-31"}, {"-04-01", "-06-30"}, {"-07-01", "-09-30"},
                                     {"-10-01", "-12-31"}};

void derive_liability_totals(models::TaxLiabilityPeriod& p) {
    p.total_employer_taxes = p.medicare + p.social_security + p.futa + p.suta;
    p.total_federal_liability =
        p.employee_social_security + (p.medicare + p.social_security) + p.employee_medicare + p.employee_federal_tax +
        p.futa;
    // The Maryland county tax is paid to the state with its withholding.
    p.total_state_liability = p.employee_state_tax + p.employee_county_tax + p.suta;
    // What the period leaves owed in federal (941 and FUTA) and state
    // (withholding and SUTA) taxes; the local taxes owed to their own
    // authorities stand apart in `local_tax` and the local lines.
    p.total_liability = p.total_federal_liability + p.total_state_liability;
}

// Opens no transaction itself; both callers wrap it in one.
Result<models::TaxLiabilitySummary> summarize_liability_year(db::Database& db, std::int32_t year) {
    const std::string y = std::to_string(year);
    models::TaxLiabilitySummary summary;
    summary.year = year;
    for (int n = 0; n < 4; ++n) {
        auto q = summarize_payroll_period(db, y + kLiabilityQuarters[n].first, y + kLiabilityQuarters[n].last,
                                          y + "-Q" + std::to_string(n + 1));
        if (!q) return fail(q.error());
        summary.quarters.push_back(std::move(*q));
    }
    auto ytd = summarize_payroll_period(db, y + "-01-01", y + "-12-31", y + " YTD");
    if (!ytd) return fail(ytd.error());
    summary.ytd_totals = std::move(*ytd);
    return summary;
}

void fill_annual_return_lines(models::Form941Figures& f, const models::TaxLiabilityPeriod& y,
                              double addl_medicare_wages) {
    f.wages = std::max(0.0, y.total_gross_wages - y.pretax_retirement - y.sec125);
    f.federal_income_tax = y.employee_federal_tax;
    // Reads the year from the figures, so the caller must set it before calling this helper.
    const auto l = payroll_tax::compute_941_tax_lines(y, addl_medicare_wages, f.year);
    f.ss_wages = l.ss_wages;
    f.ss_tax = l.ss_tax;
    f.ss_tips_wages = l.ss_tips_wages;
    f.ss_tips_tax = l.ss_tips_tax;
    f.medicare_wages = l.medicare_wages;
    f.medicare_tax = l.medicare_tax;
    f.addl_medicare_wages = l.addl_medicare_wages;
    f.addl_medicare_tax = l.addl_medicare_tax;
    f.total_ss_medicare = l.total_ss_medicare;
    f.fractions_adjustment = l.fractions_adjustment;
    f.total_taxes_before = round_cents(f.federal_income_tax + f.total_ss_medicare);
    // Builds on the rounded total from the line above, so the order matters: 12,650.02 with an
    // adjustment of -0.02 gives 12,650.00.
    f.total_taxes_after = round_cents(f.fractions_adjustment + f.total_taxes_before);
}

}  // namespace

Result<models::TaxLiabilityPeriod> summarize_payroll_period(db::Database& db, std::string_view first_day,
                                                            std::string_view last_day, std::string_view label) {
    models::TaxLiabilityPeriod p;
    p.period = std::string(label);
    p.period_start = std::string(first_day);
    p.period_end = std::string(last_day);
    if (auto read = repo::read_payroll_period_sums(db, first_day, last_day, payroll_tax::kMarylandCountyTaxName, p);
        !read)
        return fail(read.error());
    auto settings = settings::load_company_settings(db);
    if (!settings) return fail(settings.error());
    const std::string home_state = repo::normalized_state_code(settings->state.value_or(""));
    if (auto lines = fill_liability_lines(db, first_day, last_day, home_state, payroll_tax::kMarylandCountyTaxName, p);
        !lines)
        return fail(lines.error());
    derive_liability_totals(p);
    return p;
}

Result<models::TaxLiabilitySummary> compute_tax_liability_summary(db::Database& db, std::int32_t year) {
    if (auto y = require_tax_year(year, "Year"); !y) return fail(y.error());
    return db::with_transaction(db, [&]() { return summarize_liability_year(db, year); });
}

Result<models::Form941Figures> compute_form_94x(db::Database& db, std::int32_t year) {
    if (auto y = require_tax_year(year, "Year"); !y) return fail(y.error());
    // The return type is spelled out because the failure returns and the final figures have
    // different types, which a lambda cannot deduce together.
    return db::with_transaction(db, [&]() -> Result<models::Form941Figures> {
        // Uses the inner helper, since the public summary call would start a second transaction
        // inside this one. Only the year's totals are used below, yet a failed quarter also fails
        // the return.
        auto summary = summarize_liability_year(db, year);
        if (!summary) return fail(summary.error());
        auto settings = settings::load_company_settings(db);
        if (!settings) return fail(settings.error());
        const std::string y = std::to_string(year);
        auto employees = repo::count_paid_employees(db, y + "-01-01", y + "-12-31");
        if (!employees) return fail(employees.error());
        auto deposits = repo::sum_tax_payments(db, "federal_941", y + "-01-01", y + "-12-31");
        if (!deposits) return fail(deposits.error());
        auto above = repo::sum_medicare_wages_above(
            db, y + "-01-01", y + "-12-31", payroll_tax::federal_payroll_figures(year).additional_medicare_threshold);
        if (!above) return fail(above.error());
        auto note = payroll_tax::prior_payroll_note(db, year);
        if (!note) return fail(note.error());

        models::Form941Figures f;
        f.year = year;
        f.quarter = 0;
        f.company_name = settings->company_name;
        f.ein = settings->tax_id.value_or("");
        f.employee_count = *employees;
        fill_annual_return_lines(f, summary->ytd_totals, *above);
        f.total_deposits = *deposits;
        // At most one of the two is above zero: taxes of 12,650 against deposits of 12,000 leave
        // 650 due and no overpayment.
        f.balance_due = std::max(0.0, f.total_taxes_after - f.total_deposits);
        f.overpayment = std::max(0.0, f.total_deposits - f.total_taxes_after);
        f.depositor_status = settings->federal_depositor_status;
        f.monthly_liabilities = {0.0, 0.0, 0.0};
        f.prior_payroll_note = std::move(*note);
        return f;
    });
}

}  // namespace qv::payroll
