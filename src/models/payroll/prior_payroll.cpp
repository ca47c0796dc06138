/*
 * Gives an employee's opening payroll balances their JSON form and wraps them for calls that take
 * them as an argument.
 */
#include "models/payroll/prior_payroll.hpp"

#include "json/record.hpp"

namespace qv::models {

// No field is `defaulted`, so a missing balance is not quietly taken as zero; `id` may be absent
// because its member is optional.
QV_JSON_RECORD(PriorPayroll, field("id", &Self::id), field("employee_id", &Self::employee_id),
               field("tax_year", &Self::tax_year), field("as_of", &Self::as_of),
               field("gross_wages", &Self::gross_wages, money), field("box1_wages", &Self::box1_wages, money),
               field("federal_tax", &Self::federal_tax, money), field("state_tax", &Self::state_tax, money),
               field("state_wages", &Self::state_wages, money),
               field("ss_taxable_wages", &Self::ss_taxable_wages, money),
               field("employee_ss_tax", &Self::employee_ss_tax, money),
               field("medicare_taxable_wages", &Self::medicare_taxable_wages, money),
               field("employee_medicare_tax", &Self::employee_medicare_tax, money),
               field("ss_tips", &Self::ss_tips, money),
               field("employer_ss_tax", &Self::employer_ss_tax, money),
               field("employer_medicare_tax", &Self::employer_medicare_tax, money),
               field("employer_futa", &Self::employer_futa, money));

// The balances sit one level down, as {"prior": {...}}, so their required keys belong inside that
// object and not beside it.
QV_JSON_RECORD(PriorPayrollArgs, field("prior", &Self::prior));

}  // namespace qv::models
