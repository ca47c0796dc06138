/*
 * Gives the local tax types their JSON form, from the definition and its brackets through the
 * employee's assignment to the paycheck amounts and their summary. Brackets, assignments, paycheck
 * lines and summary rows point back to the definition's id through local_tax_id. Dollar fields
 * carry the money flag; rates are listed without it because they are fractions.
 */
#include "models/payroll_tax/local_tax.hpp"

#include "json/record.hpp"

namespace qv::models {

// These texts are what callers send and receive as tax_type; after a change here, requests with
// the old text would no longer match.
QV_JSON_ENUM(LocalTaxType, {Self::Flat, "flat"}, {Self::Graduated, "graduated"});

QV_JSON_RECORD(LocalTaxDefinition,
               field("id", &Self::id),
               field("name", &Self::name),
               field("description", &Self::description),
               field("jurisdiction", &Self::jurisdiction),
               field("tax_type", &Self::tax_type),
               field("default_rate", &Self::default_rate),
               field("wage_base_limit", &Self::wage_base_limit, money),
               field("is_employer_paid", &Self::is_employer_paid),
               field("is_active", &Self::is_active),
               field("display_order", &Self::display_order),
               field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at),
               field("bracket_count", &Self::bracket_count));

// local_tax_id and display_order are still required in the JSON of a bracket, even though a save
// replaces both.
QV_JSON_RECORD(LocalTaxBracket,
               field("id", &Self::id),
               field("local_tax_id", &Self::local_tax_id),
               field("min_income", &Self::min_income, money),
               field("max_income", &Self::max_income, money),
               field("rate", &Self::rate),
               field("flat_amount", &Self::flat_amount, money),
               field("display_order", &Self::display_order));

// rate_override and default_rate go out side by side so a reader can tell which rate applies: an
// override of 0.01 over a default of 0.02 gives 0.01, an absent one gives 0.02. An override of 0
// is present and is not the same as none.
QV_JSON_RECORD(EmployeeLocalTax,
               field("id", &Self::id),
               field("employee_id", &Self::employee_id),
               field("local_tax_id", &Self::local_tax_id),
               field("rate_override", &Self::rate_override),
               field("is_active", &Self::is_active),
               field("effective_date", &Self::effective_date),
               field("end_date", &Self::end_date),
               field("created_at", &Self::created_at),
               field("tax_name", &Self::tax_name),
               field("tax_jurisdiction", &Self::tax_jurisdiction),
               field("default_rate", &Self::default_rate));

// is_employer_paid tells whether tax_amount was owed by the employer or withheld from the
// employee.
QV_JSON_RECORD(PayrollLocalTax,
               field("id", &Self::id),
               field("payroll_item_id", &Self::payroll_item_id),
               field("local_tax_id", &Self::local_tax_id),
               field("taxable_wages", &Self::taxable_wages, money),
               field("tax_amount", &Self::tax_amount, money),
               field("is_employer_paid", &Self::is_employer_paid),
               field("tax_name", &Self::tax_name));

// An empty object is a valid filter with nothing set; is_active absent differs from is_active
// false.
QV_JSON_RECORD(LocalTaxFilter,
               field("is_active", &Self::is_active),
               field("is_employer_paid", &Self::is_employer_paid),
               field("page", &Self::page),
               field("per_page", &Self::per_page));

// The pair names the assignment; the assignment row's own id is not needed.
QV_JSON_RECORD(RemoveLocalTaxArgs,
               field("employee_id", &Self::employee_id),
               field("local_tax_id", &Self::local_tax_id));

QV_JSON_RECORD(LocalTaxSummaryRow,
               field("local_tax_id", &Self::local_tax_id),
               field("tax_name", &Self::tax_name),
               field("jurisdiction", &Self::jurisdiction),
               field("total_taxable_wages", &Self::total_taxable_wages, money),
               field("total_tax_amount", &Self::total_tax_amount, money),
               field("is_employer_paid", &Self::is_employer_paid));

}  // namespace qv::models
