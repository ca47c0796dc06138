// State withholding tables with their brackets, the state's own unemployment
// (SUTA) parameters and the employer's SUTA rate notices. Rates are fractions
// (0.035 is 3.5 %); amounts are annual dollars.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// How a state's withholding is worked out. JSON reads exactly the four texts;
// rows are read leniently (repo::parse_state_tax_type).
enum class StateTaxType { NoTax, FlatRate, Bracketed, FederalPercentage };
QV_JSON_ENUM_DECLARE(StateTaxType);

// The stored text of a kind: "no_tax", "flat_rate", "bracketed", "federal_percentage".
const char* state_tax_type_text(StateTaxType t);

// One state_tax_tables row (19 fields). Read: `id`, `flat_rate`,
// `supplemental_rate`, `notes`, `created_at`, `updated_at` optional,
// `additional_allowance_value` and `exempt_income_threshold` absent read 0,
// everything else required.
//
// The two thresholds say different things, both in annual taxable income
// (wages less the standard deduction and the certificate's exemptions):
// `minimum_withholding_threshold` is a floor, below which nothing is withheld
// and at or above which the whole taxable income is taxed;
// `exempt_income_threshold` is the amount above which the rate falls, on the
// excess only (a band taxed at nothing, so there is no step at it).
struct StateTaxTable {
    std::optional<std::int64_t> id;
    std::string state_code;
    std::int32_t tax_year = 0;
    StateTaxType tax_type = StateTaxType::FlatRate;
    std::optional<double> flat_rate;  // for federal_percentage: the share of federal withholding
    double standard_deduction_single = 0.0;
    double standard_deduction_married = 0.0;
    double standard_deduction_married_separately = 0.0;
    double standard_deduction_head_of_household = 0.0;
    double allowance_value = 0.0;
    double additional_exemption = 0.0;
    double additional_allowance_value = 0.0;
    double minimum_withholding_threshold = 0.0;  // floor: nothing withheld below it
    std::optional<double> supplemental_rate;
    std::optional<std::string> notes;
    bool is_active = true;
    std::optional<std::string> created_at;  // set by the database, never written from here
    std::optional<std::string> updated_at;
    double exempt_income_threshold = 0.0;  // the rate falls on the taxable income above it
};
QV_JSON_RECORD_DECLARE(StateTaxTable);

// One bracket of a table; `bracket_order` counts from 1 within its filing
// status. Read: every key but `id` required.
struct StateTaxBracket {
    std::optional<std::int64_t> id;
    std::int64_t state_tax_table_id = 0;
    std::string filing_status;  // "single", "married_filing_jointly", "head_of_household", "table_c", ...
    double threshold = 0.0;     // annual taxable wage where the bracket starts
    double rate = 0.0;
    double base_tax = 0.0;      // annual tax due at the threshold
    std::int32_t bracket_order = 0;
};
QV_JSON_RECORD_DECLARE(StateTaxBracket);

// The state's own unemployment parameters for one year (12 fields). Read:
// `id`, `schedule`, `notes`, `created_at`, `updated_at` optional.
struct StateSutaTable {
    std::optional<std::int64_t> id;
    std::string state_code;
    std::int32_t tax_year = 0;
    double wage_base = 0.0;
    double min_rate = 0.0;
    double max_rate = 0.0;
    double new_employer_rate = 0.0;
    std::optional<std::string> schedule;
    std::optional<std::string> notes;
    bool is_active = true;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
};
QV_JSON_RECORD_DECLARE(StateSutaTable);

// The employer's SUTA rate from a state's notice, one per state and year.
struct EmployerSutaRate {
    std::optional<std::int64_t> id;
    std::string state_code;
    std::int32_t tax_year = 0;
    double rate = 0.0;       // 0 to 0.2
    double wage_base = 0.0;  // dollars per employee and year, above 0
};
QV_JSON_RECORD_DECLARE(EmployerSutaRate);

}  // namespace qv::models
