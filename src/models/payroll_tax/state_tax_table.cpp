/*
 * Ties state withholding tables, their brackets and the unemployment rates to JSON, and turns a
 * StateTaxType into its stored text. The kind texts appear twice, in the JSON enum and in
 * state_tax_type_text, and must change together or stored rows and JSON would disagree. Brackets
 * refer to their table by state_tax_table_id, while the SUTA records carry state_code and tax_year
 * instead.
 */
#include "models/payroll_tax/state_tax_table.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_ENUM(StateTaxType,
             {Self::NoTax, "no_tax"},
             {Self::FlatRate, "flat_rate"},
             {Self::Bracketed, "bracketed"},
             {Self::FederalPercentage, "federal_percentage"});

// Returns string literals, so the pointer stays valid for the whole run and the caller must not
// free it.
const char* state_tax_type_text(StateTaxType t) {
    // There is no default label, which lets a compiler that checks enum switches point out a newly
    // added kind.
    switch (t) {
        case StateTaxType::NoTax: return "no_tax";
        case StateTaxType::Bracketed: return "bracketed";
        case StateTaxType::FederalPercentage: return "federal_percentage";
        // FlatRate leaves the switch to share the final return, which keeps that path defined for
        // every input.
        case StateTaxType::FlatRate: break;
    }
    // A value outside the four enumerators also ends here, so the result is never null.
    return "flat_rate";
}

// Keys marked defaulted may be missing and then read 0, which for exempt_income_threshold means
// the rate applies from the first taxable dollar. With a rate of 0.05 and taxable income of
// 12,000, a minimum_withholding_threshold of 10,000 gives 600, while an exempt_income_threshold of
// 10,000 gives 100.
QV_JSON_RECORD(StateTaxTable,
               field("id", &Self::id),
               field("state_code", &Self::state_code),
               field("tax_year", &Self::tax_year),
               field("tax_type", &Self::tax_type),
               field("flat_rate", &Self::flat_rate),
               field("standard_deduction_single", &Self::standard_deduction_single, money),
               field("standard_deduction_married", &Self::standard_deduction_married, money),
               field("standard_deduction_married_separately", &Self::standard_deduction_married_separately, money),
               field("standard_deduction_head_of_household", &Self::standard_deduction_head_of_household, money),
               field("allowance_value", &Self::allowance_value, money),
               field("additional_exemption", &Self::additional_exemption, money),
               field("additional_allowance_value", &Self::additional_allowance_value, defaulted | money),
               field("minimum_withholding_threshold", &Self::minimum_withholding_threshold, money),
               field("supplemental_rate", &Self::supplemental_rate),
               field("notes", &Self::notes),
               field("is_active", &Self::is_active),
               field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at),
               field("exempt_income_threshold", &Self::exempt_income_threshold, defaulted | money));

// base_tax covers the income below the threshold, so the rate applies to the excess only:
// threshold 10,000, base_tax 300 and rate 0.05 give 400 on a wage of 12,000.
QV_JSON_RECORD(StateTaxBracket,
               field("id", &Self::id),
               field("state_tax_table_id", &Self::state_tax_table_id),
               field("filing_status", &Self::filing_status),
               field("threshold", &Self::threshold, money),
               field("rate", &Self::rate),
               field("base_tax", &Self::base_tax, money),
               field("bracket_order", &Self::bracket_order));

// Only wage_base is in dollars; the three rates are fractions and carry no money flag.
QV_JSON_RECORD(StateSutaTable,
               field("id", &Self::id),
               field("state_code", &Self::state_code),
               field("tax_year", &Self::tax_year),
               field("wage_base", &Self::wage_base, money),
               field("min_rate", &Self::min_rate),
               field("max_rate", &Self::max_rate),
               field("new_employer_rate", &Self::new_employer_rate),
               field("schedule", &Self::schedule),
               field("notes", &Self::notes),
               field("is_active", &Self::is_active),
               field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at));

// The rate and wage base together cap the yearly tax per employee: 0.03 on a base of 9,000 is at
// most 270.
QV_JSON_RECORD(EmployerSutaRate,
               field("id", &Self::id),
               field("state_code", &Self::state_code),
               field("tax_year", &Self::tax_year),
               field("rate", &Self::rate),
               field("wage_base", &Self::wage_base, money));

}  // namespace qv::models
