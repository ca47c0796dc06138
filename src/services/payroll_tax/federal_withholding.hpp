// Federal income tax withholding of one paycheck from the employee's W-4
// answers, by the annualised percentage method. Pure; never fails.
#pragma once

#include <cstdint>

#include "models/payroll/payroll_enums.hpp"

namespace qv::payroll_tax {

// The W-4 answers: `dependent_credit`, `other_income` and `deductions` are
// annual dollars, `extra_withholding` dollars per paycheck.
struct FederalW4 {
    models::FilingStatus filing_status = models::FilingStatus::Single;
    bool multiple_jobs = false;
    double dependent_credit = 0.0;
    double other_income = 0.0;
    double deductions = 0.0;
    double extra_withholding = 0.0;
};

// The withholding for `taxable_wages` of one pay period, rounded to cents.
// Tax years up to 2025 use the 2025 schedules, later years those of 2026;
// married filing separately is withheld as single; the multiple-jobs box
// halves every threshold, base tax and the standard deduction.
double federal_income_tax_withholding(models::PayFrequency frequency, const FederalW4& w4, std::int32_t tax_year,
                                      double taxable_wages);

}  // namespace qv::payroll_tax
