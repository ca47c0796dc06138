// State income tax withholding for one state and one pay period. Pure: it
// reads only the values handed in and never fails.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "models/payroll/employee.hpp"
#include "models/payroll_tax/state_tax_table.hpp"

namespace qv::payroll {

// A state's withholding table with its brackets, as the caller loaded them.
struct LoadedStateTaxTable {
    models::StateTaxTable table;
    std::vector<models::StateTaxBracket> brackets;
};
// Keyed by the same state code texts the caller passes in (exact match).
using StateTaxTables = std::map<std::string, LoadedStateTaxTable, std::less<>>;

// The inputs of one state's calculation. `certificate_state` names the state
// the employee's certificate values belong to: additional allowances, the
// exemption amount, the elected rate and the rate table count only there;
// `state_allowances` counts in every state. Negative counts count as 0.
struct StateWithholdingInput {
    std::string_view state_code;
    double wages = 0.0;  // the period's taxable wages for this state
    const StateTaxTables* tables = nullptr;
    const models::Employee* employee = nullptr;
    models::FilingStatus filing_status = models::FilingStatus::Single;  // resolved by the caller
    std::string_view certificate_state;
};

// The amount to withhold for the period, rounded to cents. Without a table
// for the code: the wages times the state's fallback rate.
double state_withholding_for_state(const StateWithholdingInput& in);

// The annual income the state's standard formula taxes for the period's
// wages: the wages times the employee's pay periods, less the standard
// deduction and the certificate's exemptions and allowances, not below 0 (no
// withholding threshold applied). Without a table for the code, or without
// an employee: the annual wages (a year of one period without an employee).
double state_taxable_income_annual(const StateWithholdingInput& in);

// The annual standard deduction for the annual wages `annual`.
double standard_deduction_for_state(const StateWithholdingInput& in, const models::StateTaxTable& t, double annual);
// The table's deduction for the filing status (CA married with fewer than two
// allowances takes the single amount).
double standard_deduction_by_filing_status(const StateWithholdingInput& in, const models::StateTaxTable& t);
// True when nothing is withheld because the wages are too low.
bool below_withholding_threshold(const StateWithholdingInput& in, const models::StateTaxTable& t, double annual,
                                 double standard_deduction);

// The rate used without a loaded table (code compared in upper case).
double fallback_state_rate(std::string_view state_code);

// Connecticut's annual-wage calculation for the period (code A-F or N).
double connecticut_withholding(const StateWithholdingInput& in);

// Pay periods per year: weekly 52, biweekly 26, semimonthly 24, monthly 12.
int pay_periods_per_year(models::PayFrequency f);

}  // namespace qv::payroll
