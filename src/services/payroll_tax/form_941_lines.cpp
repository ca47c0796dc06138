/*
 * Works out a return's Social Security and Medicare lines from period sums and, separately, words
 * a note from a count of earlier payroll rows. Each tax line is rounded to cents before it enters
 * the total or the employee share, so both agree with the lines they are built from.
 */
#include "services/payroll_tax/form_941_lines.hpp"

#include <algorithm>

#include "repositories/payroll_tax/tax_payment_sums.hpp"
#include "services/payroll_tax/federal_figures.hpp"
#include "util/money.hpp"

namespace qv::payroll_tax {

Form941TaxLines compute_941_tax_lines(const models::TaxLiabilityPeriod& p, double addl_medicare_wages,
                                      std::int32_t tax_year) {
    // The return taxes both shares at once: twice each rate.
    const FederalPayrollFigures& fed = federal_payroll_figures(tax_year);
    const double ss_both = 2.0 * fed.social_security_rate;
    const double medicare_both = 2.0 * fed.medicare_rate;
    Form941TaxLines l;
    const double ss_taxable = round_cents(p.ss_taxable_wages);
    l.ss_tips_wages = std::max(0.0, std::min(p.tips, ss_taxable));
    l.ss_wages = std::max(0.0, ss_taxable - l.ss_tips_wages);
    l.ss_tax = round_cents(l.ss_wages * ss_both);
    l.ss_tips_tax = round_cents(l.ss_tips_wages * ss_both);
    l.medicare_wages = round_cents(p.medicare_taxable_wages);
    l.medicare_tax = round_cents(medicare_both * l.medicare_wages);
    l.addl_medicare_wages = round_cents(std::max(0.0, addl_medicare_wages));
    l.addl_medicare_tax = round_cents(l.addl_medicare_wages * fed.additional_medicare_rate);
    l.total_ss_medicare = round_cents(l.medicare_tax + (l.ss_tips_tax + l.ss_tax) + l.addl_medicare_tax);
    // Half of the Social Security and Medicare lines together, rounded once: two lines that each end
    // in half a cent share one cent, not two.
    const double employee_share =
        round_cents(0.5 * (l.ss_tips_tax + l.ss_tax + l.medicare_tax)) + l.addl_medicare_tax;
    // Positive when the paychecks withheld more than the lines give. Social Security tax of 12.40
    // and Medicare tax of 2.90 halve to 7.65, so 7.67 withheld gives 0.02 and 7.64 gives -0.01.
    l.fractions_adjustment = round_cents((p.employee_social_security + p.employee_medicare) - employee_share);
    return l;
}

Result<std::optional<std::string>> prior_payroll_note(db::Database& db, std::int32_t tax_year) {
    auto rows = repo::count_prior_payroll_rows(db, tax_year);
    if (!rows) return fail(rows.error());
    // No rows is a success holding an empty optional, which callers must tell apart from a
    // failure.
    if (*rows < 1) return std::optional<std::string>{};
    const std::string y = std::to_string(tax_year);
    return std::optional<std::string>(
        "Prior-system payroll exists for " + y + ". This annual return covers only payroll processed in Quorvane "
        "— combine it with the previous system's " + y + " figures before filing. (The " + y +
        " W-2s from this app ARE whole: the opening balances are already merged into them.)");
}

}  // namespace qv::payroll_tax
