// The Social Security and Medicare lines of the federal employer returns
// (941 and 944/943), worked from a period's liability sums, and the note an
// annual return carries when the year has opening balances from a previous
// payroll system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app_error.hpp"
#include "models/payroll/tax_liability.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll_tax {

// Each figure in cents. Rates are the tax year's federal figures: twice the
// Social Security and the Medicare rate (both shares), and the additional
// Medicare rate (the employee's share above the regular one).
struct Form941TaxLines {
    double ss_wages = 0.0;  // SS taxable wages less the SS tips
    double ss_tax = 0.0;
    double ss_tips_wages = 0.0;  // the smaller of tips and SS taxable wages
    double ss_tips_tax = 0.0;
    double medicare_wages = 0.0;
    double medicare_tax = 0.0;
    double addl_medicare_wages = 0.0;
    double addl_medicare_tax = 0.0;
    double total_ss_medicare = 0.0;
    double fractions_adjustment = 0.0;  // the employee share withheld less its share of the lines
};

// `addl_medicare_wages` is the period's Medicare wages above the tax year's
// additional-Medicare threshold in each employee's year to date
// (repo::sum_medicare_wages_above); its tax is those wages, rounded, times
// the additional rate. The fractions-of-cents line is what paychecks withheld
// from employees (their Social Security and all their Medicare, the
// additional included) less the employee share of the computed lines: half of
// the Social Security lines and the Medicare line together, rounded to cents
// once (two lines ending in half a cent share one cent, not two), and all of
// the additional Medicare. The employer's own booked shares
// play no part: the employer owes its share as the lines compute it.
Form941TaxLines compute_941_tax_lines(const models::TaxLiabilityPeriod& period, double addl_medicare_wages,
                                      std::int32_t tax_year);

// The note for a year with opening balances; none without. A failed count
// fails with the database error.
Result<std::optional<std::string>> prior_payroll_note(db::Database& db, std::int32_t tax_year);

}  // namespace qv::payroll_tax
