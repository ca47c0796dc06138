// The federal payroll figures the law sets, one row per tax year: Social
// Security and Medicare rates and the wage base, Additional Medicare, FUTA.
// Each figure is written once, here; paychecks, the prior-payroll checks, W-2
// boxes and the 940/941 lines all read it.
#pragma once

#include <cstdint>

namespace qv::payroll_tax {

struct FederalPayrollFigures {
    std::int32_t year = 0;                       // first tax year the row is in force
    double social_security_rate = 0.0;           // each of employee and employer, on wages up to the base
    double social_security_wage_base = 0.0;      // dollars of one employee's wages in the year
    double medicare_rate = 0.0;                  // each of employee and employer, no base
    double additional_medicare_rate = 0.0;       // employee only, on the year's wages over the threshold
    double additional_medicare_threshold = 0.0;  // dollars of one employee's wages in the year
    double futa_rate = 0.0;                      // after the full credit for state unemployment tax
    double futa_wage_base = 0.0;                 // dollars of one employee's wages in the year
};

// The row in force for `tax_year`: the latest row at or before it; a year
// before the first row reads the first. Never fails.
const FederalPayrollFigures& federal_payroll_figures(std::int32_t tax_year);

}  // namespace qv::payroll_tax
