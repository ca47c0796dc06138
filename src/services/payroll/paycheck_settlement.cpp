/*
 * Brings a computed paycheck to its final figures: local taxes come first, their employee share
 * joins the deductions, and that share is then handed to the garnishment step together with the
 * rounded advance and repayment. The order matters because each step uses the result of the one
 * before. A separate function supplies starting hours.
 */
#include "services/payroll/paycheck_settlement.hpp"

#include "services/payroll_tax/garnishment_withholding.hpp"
#include "services/payroll_tax/paycheck_computation.hpp"
#include "util/money.hpp"

namespace qv::payroll {

Result<payroll_tax::LocalTaxTotals> settle_paycheck(db::Database& db, const models::Employee& e,
                                                    models::PayrollItem& item, double ytd_gross,
                                                    std::string_view pay_date, double advance_amount,
                                                    double advance_repayment) {
    const payroll_tax::LocalTaxPaycheck paycheck{item.gross_pay, payroll_tax::income_tax_wages(e, item), &e};
    auto local =
        payroll_tax::calculate_local_taxes(db, item.id.value_or(0), item.employee_id, paycheck, ytd_gross, pay_date);
    if (!local) return fail(local.error());
    // Each local tax is whole cents; their sum is rounded once more so that
    // the deductions stay a whole number of cents in binary.
    local->employee_withheld = round_cents(local->employee_withheld);
    local->employer_paid = round_cents(local->employer_paid);
    // Adds to the total and replaces nothing, so the item must arrive with deductions that exclude
    // local taxes; otherwise a recomputed paycheck would count them twice.
    if (local->employee_withheld > 0.0)
        item.total_deductions = round_cents(item.total_deductions + local->employee_withheld);
    if (auto s = payroll_tax::compute_garnishments(db, e, item, local->employee_withheld, round_cents(advance_amount),
                                                   round_cents(advance_repayment));
        !s)
        return fail(s.error());
    return *local;
}

double default_regular_hours(models::PayFrequency frequency, bool off_cycle) {
    if (off_cycle) return 0.0;
    switch (frequency) {
        case models::PayFrequency::Weekly: return 40.0;
        case models::PayFrequency::Biweekly: return 80.0;
        case models::PayFrequency::Semimonthly: return 86.67;
        case models::PayFrequency::Monthly: return 173.33;
    }
    // Reached only by a value outside the four frequencies, which gets the biweekly hours.
    return 80.0;
}

}  // namespace qv::payroll
