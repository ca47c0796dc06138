#include "models/payroll_tax/tax_returns.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(Form940Figures, field("year", &Self::year), field("company_name", &Self::company_name),
               field("ein", &Self::ein), field("total_payments", &Self::total_payments),
               field("exempt_payments", &Self::exempt_payments),
               field("exempt_fringe_benefits", &Self::exempt_fringe_benefits),
               field("exempt_other", &Self::exempt_other), field("excess_payments", &Self::excess_payments),
               field("subtotal", &Self::subtotal), field("taxable_futa_wages", &Self::taxable_futa_wages),
               field("futa_tax", &Self::futa_tax), field("total_futa_after", &Self::total_futa_after),
               field("deposits", &Self::deposits), field("balance_due", &Self::balance_due),
               field("overpayment", &Self::overpayment), field("quarterly_futa", &Self::quarterly_futa),
               field("prior_payroll_note", &Self::prior_payroll_note));

QV_JSON_RECORD(Form941Adjustments, field("sick_pay", &Self::sick_pay), field("tips_gtl", &Self::tips_gtl),
               field("note", &Self::note));

}  // namespace qv::models
