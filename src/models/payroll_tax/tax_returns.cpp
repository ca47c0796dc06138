/*
 * Maps the Form 940 figures and the Form 941 adjustments to JSON; the sums among the lines are
 * worked out before the structs get here.
 */
#include "models/payroll_tax/tax_returns.hpp"

#include "json/record.hpp"

namespace qv::models {

// balance_due and overpayment are two keys instead of one signed amount: a total_futa_after of 420
// against deposits of 500 gives 0 and 80. The money flag on quarterly_futa applies to a list, not
// a single amount.
QV_JSON_RECORD(Form940Figures, field("year", &Self::year), field("company_name", &Self::company_name),
               field("ein", &Self::ein), field("total_payments", &Self::total_payments, money),
               field("exempt_payments", &Self::exempt_payments, money),
               field("exempt_fringe_benefits", &Self::exempt_fringe_benefits, money),
               field("exempt_other", &Self::exempt_other, money),
               field("excess_payments", &Self::excess_payments, money),
               field("subtotal", &Self::subtotal, money),
               field("taxable_futa_wages", &Self::taxable_futa_wages, money),
               field("futa_tax", &Self::futa_tax, money), field("total_futa_after", &Self::total_futa_after, money),
               field("deposits", &Self::deposits, money), field("balance_due", &Self::balance_due, money),
               field("overpayment", &Self::overpayment, money), field("quarterly_futa", &Self::quarterly_futa, money),
               field("prior_payroll_note", &Self::prior_payroll_note));

// The record holds no year or quarter, so the caller must keep track of which quarter it belongs
// to.
QV_JSON_RECORD(Form941Adjustments, field("sick_pay", &Self::sick_pay, money),
               field("tips_gtl", &Self::tips_gtl, money), field("note", &Self::note));

}  // namespace qv::models
