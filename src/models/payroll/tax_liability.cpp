#include "models/payroll/tax_liability.hpp"

#include "json/json.hpp"
#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(TaxLiabilityPeriod,
               field("period", &Self::period),
               field("period_start", &Self::period_start),
               field("period_end", &Self::period_end),
               field("total_gross_wages", &Self::total_gross_wages),
               field("social_security", &Self::social_security),
               field("medicare", &Self::medicare),
               field("futa", &Self::futa),
               field("suta", &Self::suta),
               field("total_employer_taxes", &Self::total_employer_taxes),
               field("employee_federal_tax", &Self::employee_federal_tax),
               field("employee_state_tax", &Self::employee_state_tax),
               field("employee_social_security", &Self::employee_social_security),
               field("employee_medicare", &Self::employee_medicare),
               field("total_federal_liability", &Self::total_federal_liability),
               field("total_state_liability", &Self::total_state_liability),
               field("total_liability", &Self::total_liability),
               field("pay_run_count", &Self::pay_run_count),
               field("tips", &Self::tips),
               field("pretax_retirement", &Self::pretax_retirement),
               field("sec125", &Self::sec125),
               field("ss_taxable_wages", &Self::ss_taxable_wages),
               field("medicare_taxable_wages", &Self::medicare_taxable_wages));

QV_JSON_RECORD(TaxLiabilitySummary, field("year", &Self::year), field("quarters", &Self::quarters),
               field("ytd_totals", &Self::ytd_totals));

QV_JSON_RECORD(Form941Figures,
               field("year", &Self::year),
               field("quarter", &Self::quarter),
               field("company_name", &Self::company_name),
               field("ein", &Self::ein),
               field("employee_count", &Self::employee_count),
               field("wages", &Self::wages),
               field("federal_income_tax", &Self::federal_income_tax),
               field("ss_wages", &Self::ss_wages),
               field("ss_tax", &Self::ss_tax),
               field("ss_tips_wages", &Self::ss_tips_wages),
               field("ss_tips_tax", &Self::ss_tips_tax),
               field("medicare_wages", &Self::medicare_wages),
               field("medicare_tax", &Self::medicare_tax),
               field("addl_medicare_wages", &Self::addl_medicare_wages),
               field("addl_medicare_tax", &Self::addl_medicare_tax),
               field("total_ss_medicare", &Self::total_ss_medicare),
               field("total_taxes_before", &Self::total_taxes_before),
               field("fractions_adjustment", &Self::fractions_adjustment),
               field("sick_pay_adjustment", &Self::sick_pay_adjustment),
               field("tips_gtl_adjustment", &Self::tips_gtl_adjustment),
               field("adjustment_note", &Self::adjustment_note),
               field("total_taxes_after", &Self::total_taxes_after),
               field("total_deposits", &Self::total_deposits),
               field("balance_due", &Self::balance_due),
               field("overpayment", &Self::overpayment),
               field("depositor_status", &Self::depositor_status),
               field("monthly_liabilities", &Self::monthly_liabilities),
               field("prior_payroll_note", &Self::prior_payroll_note),
               field("schedule_b", &Self::schedule_b));

std::string form_941_figures_json(const Form941Figures& figures) {
    if (!figures.schedule_b) return json::write(figures);
    Form941Figures shaped = figures;
    shaped.schedule_b = shaped_schedule_b(*figures.schedule_b);
    return json::write(shaped);
}

}  // namespace qv::models
