// Local taxes (city, county, school district) of one stored paycheck: one
// payroll_local_taxes row per tax above zero, and the two totals.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/payroll/employee.hpp"
#include "models/payroll_tax/local_tax.hpp"
#include "services/payroll/state_withholding.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll_tax {

// Dollars withheld from the employee and paid by the employer on top; each
// amount is rounded to cents before it is added.
struct LocalTaxTotals {
    double employee_withheld = 0.0;
    double employer_paid = 0.0;
};

// What one tax needs for one paycheck. `tax_type` "graduated" (exactly)
// walks the brackets and ignores the rate; any other text is a flat rate:
// the override when the assignment has one, else the default rate.
struct LocalTaxTerms {
    std::string_view tax_type;
    double default_rate = 0.0;
    std::optional<double> wage_base_limit;  // annual; none: no limit
    std::optional<double> rate_override;
};

// The part of `gross_wages` the tax applies to after `ytd_wages` earlier in
// the year, and the tax on it rounded to cents (0 when nothing is taxable).
// Brackets are walked in order up to the first whose min_income is at or
// above the taxable part; each one reached adds its flat amount.
double local_tax_taxable_part(const LocalTaxTerms& t, double gross_wages, double ytd_wages);
double local_tax_amount(const LocalTaxTerms& t, const std::vector<models::LocalTaxBracket>& brackets,
                        double taxable_part);

// Whether an assignment applies on the pay date ("YYYY-MM-DD"): not when it
// starts after it or ended before it. An empty pay date applies every one.
bool local_tax_assignment_in_force(const models::EmployeeLocalTax& a, std::string_view pay_date);

// One paycheck as its local taxes see it. Dollars.
struct LocalTaxPaycheck {
    double gross_wages = 0.0;
    double state_wages = 0.0;  // gross less the pre-tax deductions (income_tax_wages)
    const models::Employee* employee = nullptr;  // none: every tax on the gross wages
};

// The per-period base of the built-in Maryland county tax: the Maryland
// formula's annual taxable income of `state_wages` (after the standard
// deduction and the certificate's exemptions) over the pay periods; 0 for a
// state-exempt employee. Without a Maryland table: the state wages.
double county_taxable_income(const models::Employee& e, double state_wages,
                             const std::optional<payroll::LoadedStateTaxTable>& maryland);

// For each active assignment of the employee in force on the pay date (in the
// definitions' display order), works out the tax on the paycheck and inserts
// its row when it is above 0. A tax is figured on the gross wages (its row's
// taxable_wages), after `ytd_wages` for a wage base limit; the built-in
// Maryland county tax (kMarylandCountyTaxName) is figured on
// county_taxable_income, its row's taxable_wages the state wages, as the
// state's own box of the W-2 has them. A retired definition still applies.
// Opens no transaction: the caller's transaction makes the rows all or
// nothing. The first failure is returned: a missing definition is "Local tax
// {id} not found" (not-found kind).
Result<LocalTaxTotals> calculate_local_taxes(db::Database& db, std::int64_t payroll_item_id,
                                             std::int64_t employee_id, const LocalTaxPaycheck& paycheck,
                                             double ytd_wages, std::string_view pay_date);

}  // namespace qv::payroll_tax
