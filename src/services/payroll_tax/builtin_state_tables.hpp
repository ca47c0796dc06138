// The built-in 2026 withholding set: a table for every state and DC, the
// brackets of the graduated ones and the Maryland county tax definition.
// Constant data only; seeding it is seed_builtin_tax_tables (default_tax_tables.hpp).
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "models/payroll_tax/state_tax_table.hpp"

namespace qv::payroll_tax {

struct BuiltinStateTable {
    std::string_view state_code;
    models::StateTaxType tax_type;
    std::optional<double> flat_rate;
    double deduction_single;  // married filing separately uses the same amount
    double deduction_married;
    double deduction_head_of_household;
    double allowance_value;
    double additional_exemption;
    double additional_allowance_value;
    double minimum_withholding_threshold;  // a floor: nothing withheld below it
    std::optional<double> supplemental_rate;
    std::string_view notes;
    double exempt_income_threshold = 0;  // the rate falls on the excess above it
};

// One bracket; a table's brackets stand together, each filing status's list
// in rising threshold, the lists in their writing order.
struct BuiltinBracket {
    std::string_view state_code;
    std::string_view filing_status;
    double threshold;
    double rate;
    double base_tax;
};

// The 51 tables in writing order (no-tax states, flat-rate states, then one
// step per remaining state).
std::span<const BuiltinStateTable> builtin_state_tables();
// The 312 brackets, grouped by state in the order of the tables.
std::span<const BuiltinBracket> builtin_state_brackets();

inline constexpr std::string_view kMarylandCountyTaxName = "MD County Income Tax (resident)";
inline constexpr std::string_view kMarylandCountyTaxJurisdiction = "Maryland";
inline constexpr double kMarylandCountyTaxRate = 0.033;
// The county tax is figured on the state formula's taxable income of this
// state: wages after pre-tax deductions, less the standard deduction and the
// exemptions.
inline constexpr std::string_view kMarylandCountyTaxState = "MD";
extern const std::string_view kMarylandCountyTaxDescription;

}  // namespace qv::payroll_tax
