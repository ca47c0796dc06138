/*
 * Builds a paycheck from pay to provisional net pay, with compute_paycheck loading what the
 * company file supplies and paycheck_figures doing the arithmetic on it. The steps fill one
 * PayrollItem in a fixed order: pay by kind, gross pay, benefits, wage bases, taxes, totals. Each
 * step reads fields set by earlier ones, so moving one can silently change a tax base. Amounts are
 * rounded to cents as they are stored, and later sums use the rounded values. Net pay here does
 * not yet reflect local taxes, garnishments or advances; settle_garnishments works it out again
 * once those are known.
 */
#include "services/payroll_tax/paycheck_computation.hpp"

#include <algorithm>

#include "repositories/settings/settings_rows.hpp"
#include "services/payroll_tax/federal_figures.hpp"
#include "services/payroll_tax/federal_withholding.hpp"
#include "util/money.hpp"

namespace qv::payroll_tax {

namespace {

constexpr double kSupplementalFlatRate = 0.22;
// Turns a yearly salary into an hourly rate for leave, overtime and off-cycle hours: 52000 a year
// is 25.00 an hour.
constexpr double kSalariedHoursPerYear = 2080.0;

// Hours times the fringe rates paid to a plan rather than in cash.
double allocation_plan_cost(const models::WageAllocationInput& a) {
    // Fringes paid in cash are left out because they are not a plan cost. With 40 hours, health
    // and welfare of 3.00 paid to a plan and a pension of 2.00 paid in cash, the cost is 120.
    double rate = 0.0;
    if (!a.health_welfare_as_cash) rate += a.health_welfare_rate;
    if (!a.pension_as_cash) rate += a.pension_rate;
    if (!a.training_as_cash) rate += a.training_rate;
    if (!a.other_fringe_as_cash) rate += a.other_fringe_rate;
    return a.hours * rate;
}

// Regular pay before rounding, with the employer's fringe cost of the
// allocations (hourly employees only).
void base_pay(const models::Employee& e, const models::PayrollInput& in, int periods, models::PayrollItem& item) {
    const bool hourly = e.pay_type == models::PayType::Hourly;
    const double hourly_rate = hourly ? e.pay_rate : e.pay_rate / kSalariedHoursPerYear;
    double regular = 0.0;
    // Wage allocations replace regular_hours as the source of regular pay for hourly employees;
    // when there are some, regular_hours is not used for pay.
    if (hourly && in.wage_allocations.empty()) {
        regular = in.regular_hours * e.pay_rate;
    } else if (hourly) {
        double fringe = 0.0;
        for (const auto& a : in.wage_allocations) {
            regular += allocation_cash_pay(a);
            fringe += allocation_plan_cost(a);
        }
        item.employer_fringe_cost = round_cents(fringe);
    } else {
        // An ordinary run pays a salaried employee an equal share of the year whatever the hours.
        // An off-cycle run pays just the hours entered, so it does not pay the period's salary a
        // second time.
        regular = in.off_cycle ? hourly_rate * in.regular_hours : e.pay_rate / periods;
    }
    item.regular_pay = round_cents(regular);
    // The multiplier covers the whole overtime hour, not just the premium: 4 hours at 20.00 with a
    // multiplier of 1.5 make 120.00.
    item.overtime_pay = round_cents(e.overtime_multiplier * hourly_rate * in.overtime_hours);
    item.double_time_pay = round_cents(e.double_time_multiplier * hourly_rate * in.double_time_hours);
    item.vacation_pay = round_cents(hourly_rate * in.vacation_hours);
    item.sick_pay = round_cents(hourly_rate * in.sick_hours);
    // A salaried employee's paid leave comes out of the salary of the period.
    if (!hourly && !in.off_cycle)
        item.regular_pay = round_cents(std::max(item.regular_pay - item.vacation_pay - item.sick_pay, 0.0));
}

// A fixed contribution does not depend on pay. An unrecognised contribution type contributes
// nothing, even when a plan is set.
double retirement_of_employee(const models::Employee& e, double pay) {
    if (e.retirement_plan_type == "none") return 0.0;
    if (e.retirement_contribution_type == "fixed") return round_cents(e.retirement_contribution_value);
    if (e.retirement_contribution_type == "percent") return round_cents(e.retirement_contribution_value / 100.0 * pay);
    return 0.0;
}

double retirement_of_employer(const models::Employee& e, double employee_part, double pay) {
    if (e.retirement_plan_type == "none" || !(e.employer_match_percent > 0.0)) return 0.0;
    // The match is a percentage of what the employee put in, while the limit is a percentage of
    // pay. On pay of 2000 with 100 contributed, a full match gives 100, and a limit of 3 percent
    // cuts it to 60.
    double match = e.employer_match_percent / 100.0 * employee_part;
    if (e.employer_match_limit > 0.0) match = std::min(match, pay * e.employer_match_limit / 100.0);
    return round_cents(match);
}

}  // namespace

models::PayrollItem paycheck_figures(const models::Employee& e, const models::PayrollInput& in,
                                     std::int32_t tax_year, const PaycheckBooks& books) {
    const int periods = payroll::pay_periods_per_year(e.pay_frequency);
    models::PayrollItem item;
    item.employee_id = e.id.value_or(0);
    item.employee_name = e.first_name + " " + e.last_name;
    item.work_state = paycheck_primary_state(e, in);
    item.regular_hours = in.regular_hours;
    item.overtime_hours = in.overtime_hours;
    item.double_time_hours = in.double_time_hours;
    item.vacation_hours = in.vacation_hours;
    item.sick_hours = in.sick_hours;

    // Pay by kind and gross pay.
    base_pay(e, in, periods, item);
    item.bonus_pay = round_cents(in.bonus);
    item.commission_pay = round_cents(in.commission);
    item.tips = round_cents(in.tips);
    item.cash_tips = round_cents(in.cash_tips);
    const bool s_corp = books.entity_type == "s_corp" || books.entity_type == "llc_s_corp";
    // The premium is treated as monthly and spread over the year's pay periods: 600 a month on 26
    // periods is 276.92 a paycheck.
    if (s_corp && e.is_shareholder_owner && e.shareholder_health_insurance > 0.0)
        item.shareholder_health = round_cents(e.shareholder_health_insurance * 12.0 / periods);
    item.gross_pay = round_cents(item.overtime_pay + item.regular_pay + item.double_time_pay + item.vacation_pay +
                                 item.sick_pay + item.bonus_pay + item.commission_pay + item.tips + item.cash_tips +
                                 item.shareholder_health);
    // Retirement deferrals and the match are figured on pay without the owner's insurance, which
    // is never paid out in the check.
    const double pay_without_owner_health = item.gross_pay - item.shareholder_health;

    // Benefits and the wages each tax applies to.
    item.retirement_employee = retirement_of_employee(e, pay_without_owner_health);
    item.retirement_employer = retirement_of_employer(e, item.retirement_employee, pay_without_owner_health);
    // Stored premiums may carry fractions of a cent: the paycheck deducts
    // whole cents, and the wage bases below are worked from those cents.
    item.health_insurance = round_cents(e.health_insurance_premium);
    item.dental_insurance = round_cents(e.dental_insurance_premium);
    item.vision_insurance = round_cents(e.vision_insurance_premium);
    item.hsa_contribution = round_cents(e.hsa_contribution);
    const double premiums = item.health_insurance + item.dental_insurance + item.vision_insurance;
    const double pretax_premiums = e.health_insurance_pretax ? premiums : 0.0;
    const double after_tax_premiums = e.health_insurance_pretax ? 0.0 : premiums;
    const double pretax_total = item.retirement_employee + pretax_premiums + item.hsa_contribution;
    // income_tax_wages reads gross pay, the deferral, the premiums and the HSA contribution from
    // item, so all of them must be set before this call.
    const double federal_taxable = income_tax_wages(e, item);
    // The retirement deferral stays in these wages although it leaves the income tax wages, and
    // the owner's insurance does the opposite. Gross pay of 2000 with a deferral of 100, pre-tax
    // premiums of 100 and an HSA contribution of 50 gives 1750 for income tax and 1850 here.
    const double fica_wages = round_cents(
        std::max(item.gross_pay - (pretax_premiums + item.hsa_contribution) - item.shareholder_health, 0.0));

    // Federal income tax; bonus and commission at the flat supplemental rate when asked.
    const FederalW4 w4{e.filing_status, e.multiple_jobs, e.dependent_credit,
                       e.other_income,  e.deductions,    e.extra_withholding};
    double withholding = 0.0;
    const double supplemental = item.bonus_pay + item.commission_pay;
    if (in.supplemental_flat && supplemental > 0.005) {
        // Pre-tax deductions reduce the regular part first. With taxable wages of 2500 and a bonus
        // of 1000, 1500 goes through the regular method and 1000 is taxed flat at 220. With
        // taxable wages of 800 and the same bonus, the regular part is 0 and the flat rate applies
        // to 800.
        const double regular_part = std::max(federal_taxable - supplemental, 0.0);
        withholding = round_cents(federal_income_tax_withholding(e.pay_frequency, w4, tax_year, regular_part) +
                                  (federal_taxable - regular_part) * kSupplementalFlatRate);
    } else {
        withholding = federal_income_tax_withholding(e.pay_frequency, w4, tax_year, federal_taxable);
    }
    // This extra amount comes on top of the one passed in the W-4 figures. A negative value counts
    // as none, so it cannot reduce the tax.
    item.federal_tax = round_cents(withholding + std::max(e.additional_withholding, 0.0));

    // State income tax, Social Security and Medicare.
    item.state_tax = paycheck_state_tax(books.state_tables, e, in, federal_taxable, item.gross_pay);
    const FederalPayrollFigures& fed = federal_payroll_figures(tax_year);
    const double base = fed.social_security_wage_base;
    const double ytd = in.ytd_fica_wages;
    // Only the part still below the yearly wage base is taxed. If the base were 100000, a paycheck
    // of 2500 after 99000 would have 1000 taxed.
    const double ss_wages = ytd < base ? std::max(std::min(base - ytd, fica_wages), 0.0) : 0.0;
    double additional_medicare_wages = 0.0;
    // Only wages above the threshold count. If it were 200000, a paycheck of 3000 after 199000
    // would have 2000 subject to the additional rate, and each later paycheck would be subject in
    // full.
    if (ytd + fica_wages > fed.additional_medicare_threshold)
        additional_medicare_wages =
            ytd >= fed.additional_medicare_threshold ? fica_wages : ytd + fica_wages - fed.additional_medicare_threshold;
    if (!e.fica_exempt) {
        item.social_security = round_cents(ss_wages * fed.social_security_rate);
        item.employer_social_security = item.social_security;
        item.medicare = round_cents(fica_wages * fed.medicare_rate + additional_medicare_wages * fed.additional_medicare_rate);
        // The additional rate is left out because it falls on the employee alone, so the two
        // Medicare amounts can differ while the Social Security amounts match.
        item.employer_medicare = round_cents(fica_wages * fed.medicare_rate);
        item.ss_taxable_wages = round_cents(ss_wages);
        item.medicare_taxable_wages = fica_wages;
    }

    // The employer's unemployment taxes.
    if (!e.futa_exempt) item.employer_futa = year_to_date_wage_tax(fed.futa_rate, fed.futa_wage_base, fica_wages, ytd);
    item.employer_suta = employer_suta_amount(books.suta, e.suta_exempt, fica_wages, ytd);

    // Totals. Cash tips were received in cash and the owner's insurance was
    // paid by the company: both count in pay but leave the check.
    item.total_deductions = round_cents(after_tax_premiums + pretax_total + item.state_tax + item.federal_tax +
                                        item.social_security + item.medicare);
    // Reimbursements are added after tax: they are not in gross pay and so enter no wage base.
    item.reimbursements = round_cents(in.reimbursements);
    item.net_pay = round_cents(std::max(
        item.gross_pay - item.total_deductions + item.reimbursements - item.cash_tips - item.shareholder_health, 0.0));
    // Carried over as requested and not yet reflected in net_pay. settle_garnishments later rounds
    // both and caps the repayment at the money available.
    item.advance_amount = in.advance_amount;
    item.advance_repayment = in.advance_repayment;
    item.supplemental_flat = in.supplemental_flat;
    return item;
}

// Uses the premiums already rounded on the paycheck, not the employee's stored ones, so the result
// agrees with what is deducted.
double income_tax_wages(const models::Employee& e, const models::PayrollItem& item) {
    const double premiums = item.health_insurance + item.dental_insurance + item.vision_insurance;
    const double pretax_total =
        item.retirement_employee + (e.health_insurance_pretax ? premiums : 0.0) + item.hsa_contribution;
    return std::max(item.gross_pay - pretax_total, 0.0);
}

Result<models::PayrollItem> compute_paycheck(db::Database& db, const models::Employee& e,
                                             const models::PayrollInput& in, std::int32_t tax_year,
                                             std::string_view pay_date) {
    PaycheckBooks books;
    auto tables = collect_paycheck_state_tables(db, e, in, pay_date);
    if (!tables) return fail(tables.error());
    books.state_tables = std::move(*tables);
    auto settings = settings::load_company_settings(db);
    if (!settings) return fail(settings.error());
    books.entity_type = settings->entity_type;
    // The unemployment rate comes from the primary state alone, the same one paycheck_figures
    // records as work_state, while the income tax tables may cover several states.
    auto suta = employer_suta_rate_in_force(db, paycheck_primary_state(e, in), tax_year);
    if (!suta) return fail(suta.error());
    books.suta = *suta;
    return paycheck_figures(e, in, tax_year, books);
}

}  // namespace qv::payroll_tax
