/*
 * Maps employer tax liabilities and the federal return figures to JSON. A summary holds four
 * quarters and a year-to-date period of the same type, and each period nests its state and local
 * lines. The return figures are a separate record with one extra step: form_941_figures_json
 * brings the optional deposit schedule into its fixed shape before writing. Callers therefore use
 * that function for the return, not a plain write of the record.
 */
#include "models/payroll/tax_liability.hpp"

#include "json/json.hpp"
#include "json/record.hpp"

namespace qv::models {

// With 200 of state tax, 20 of county tax and 80 of SUTA, `total` is 300; payments of 150 for
// withholding and 80 for SUTA leave `owed` at 70. The two payments are kept apart, but `owed` nets
// them together, so overpaying one hides a shortfall in the other.
QV_JSON_RECORD(StateLiabilityLine,
               field("state_code", &Self::state_code),
               field("employee_state_tax", &Self::employee_state_tax, money),
               field("employee_county_tax", &Self::employee_county_tax, money),
               field("suta", &Self::suta, money),
               field("total", &Self::total, money),
               field("paid_withholding", &Self::paid_withholding, money),
               field("paid_suta", &Self::paid_suta, money),
               field("owed", &Self::owed, money));

// `is_employer_paid` decides how `tax` is to be read: the employer's own cost when true, money
// held back from employees when false. A tax of 50 with 60 paid gives an `owed` of -10.
QV_JSON_RECORD(LocalLiabilityLine,
               field("local_tax_id", &Self::local_tax_id),
               field("tax_name", &Self::tax_name),
               field("jurisdiction", &Self::jurisdiction),
               field("is_employer_paid", &Self::is_employer_paid),
               field("taxable_wages", &Self::taxable_wages, money),
               field("tax", &Self::tax, money),
               field("paid", &Self::paid, money),
               field("owed", &Self::owed, money));

// `local_tax` stays outside `total_liability`: with 1000 federal, 300 state and 50 local, the
// total is 1300. The county tax is already within the state part, so adding it again would count
// it twice. The last three fields are `defaulted`, so an object lacking them can still be read;
// the other amounts have no such allowance.
QV_JSON_RECORD(TaxLiabilityPeriod,
               field("period", &Self::period),
               field("period_start", &Self::period_start),
               field("period_end", &Self::period_end),
               field("total_gross_wages", &Self::total_gross_wages, money),
               field("social_security", &Self::social_security, money),
               field("medicare", &Self::medicare, money),
               field("futa", &Self::futa, money),
               field("suta", &Self::suta, money),
               field("total_employer_taxes", &Self::total_employer_taxes, money),
               field("employee_federal_tax", &Self::employee_federal_tax, money),
               field("employee_state_tax", &Self::employee_state_tax, money),
               field("employee_social_security", &Self::employee_social_security, money),
               field("employee_medicare", &Self::employee_medicare, money),
               field("total_federal_liability", &Self::total_federal_liability, money),
               field("total_state_liability", &Self::total_state_liability, money),
               field("total_liability", &Self::total_liability, money),
               field("pay_run_count", &Self::pay_run_count),
               field("tips", &Self::tips, money),
               field("pretax_retirement", &Self::pretax_retirement, money),
               field("sec125", &Self::sec125, money),
               field("ss_taxable_wages", &Self::ss_taxable_wages, money),
               field("medicare_taxable_wages", &Self::medicare_taxable_wages, money),
               field("employee_county_tax", &Self::employee_county_tax, money),
               field("local_tax", &Self::local_tax, money | defaulted),
               field("state_lines", &Self::state_lines, defaulted),
               field("local_lines", &Self::local_lines, defaulted));

// `ytd_totals` comes from its own query, so a reader should not expect it to be rebuilt from
// `quarters`.
QV_JSON_RECORD(TaxLiabilitySummary, field("year", &Self::year), field("quarters", &Self::quarters),
               field("ytd_totals", &Self::ytd_totals));

// `monthly_liabilities` is a list of amounts and takes `money` like the single figures, while
// `schedule_b` is a nested record and takes no flag. A `quarter` of 0 marks the annual return, so
// it must not be treated as a missing value.
QV_JSON_RECORD(Form941Figures,
               field("year", &Self::year),
               field("quarter", &Self::quarter),
               field("company_name", &Self::company_name),
               field("ein", &Self::ein),
               field("employee_count", &Self::employee_count),
               field("wages", &Self::wages, money),
               field("federal_income_tax", &Self::federal_income_tax, money),
               field("ss_wages", &Self::ss_wages, money),
               field("ss_tax", &Self::ss_tax, money),
               field("ss_tips_wages", &Self::ss_tips_wages, money),
               field("ss_tips_tax", &Self::ss_tips_tax, money),
               field("medicare_wages", &Self::medicare_wages, money),
               field("medicare_tax", &Self::medicare_tax, money),
               field("addl_medicare_wages", &Self::addl_medicare_wages, money),
               field("addl_medicare_tax", &Self::addl_medicare_tax, money),
               field("total_ss_medicare", &Self::total_ss_medicare, money),
               field("total_taxes_before", &Self::total_taxes_before, money),
               field("fractions_adjustment", &Self::fractions_adjustment, money),
               field("sick_pay_adjustment", &Self::sick_pay_adjustment, money),
               field("tips_gtl_adjustment", &Self::tips_gtl_adjustment, money),
               field("adjustment_note", &Self::adjustment_note),
               field("total_taxes_after", &Self::total_taxes_after, money),
               field("total_deposits", &Self::total_deposits, money),
               field("balance_due", &Self::balance_due, money),
               field("overpayment", &Self::overpayment, money),
               field("depositor_status", &Self::depositor_status),
               field("monthly_liabilities", &Self::monthly_liabilities, money),
               field("prior_payroll_note", &Self::prior_payroll_note),
               field("schedule_b", &Self::schedule_b));

std::string form_941_figures_json(const Form941Figures& figures) {
    // With no schedule there is nothing to shape, so the figures are written directly, without a
    // copy, and `schedule_b` comes out as null.
    if (!figures.schedule_b) return json::write(figures);
    // The argument is const, so the schedule is replaced in a copy and the caller's figures keep
    // theirs as it was.
    Form941Figures shaped = figures;
    // Dereferencing is valid only because the empty case has already returned. Writing `figures`
    // instead of `shaped` below would lose the fixed day and month counts.
    shaped.schedule_b = shaped_schedule_b(*figures.schedule_b);
    return json::write(shaped);
}

}  // namespace qv::models
