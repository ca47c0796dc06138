// A state tax table as read from an outside file (a preview, nothing stored)
// and the reply of storing it. Rates are fractions, amounts dollars a year.
// This header and its .cpp use no std::expected: the fuzz build compiles them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/payroll_tax/state_tax_table.hpp"

namespace qv::models {

// One bracket row as the file gave it; every key optional.
struct ParsedTaxTableRow {
    std::optional<std::string> filing_status;  // as written (trimmed, case kept)
    std::optional<double> min_income;
    std::optional<double> max_income;          // absent: open top bracket
    std::optional<double> base_tax;
    std::optional<double> rate;
    std::optional<double> plus_rate_on_excess; // carried, never filled by the readers
};
QV_JSON_RECORD_DECLARE(ParsedTaxTableRow);

// What a reader found (8 fields). `errors` non-empty means no usable table;
// `rows`, `errors` and `warnings` are required when read back.
struct ParsedTaxTableFile {
    std::optional<std::string> state_code;  // the caller's code, upper-cased
    std::optional<std::int32_t> tax_year;
    std::optional<StateTaxType> tax_type;   // empty when there was nothing to read
    std::optional<double> flat_rate;
    std::optional<double> standard_deduction;
    std::vector<ParsedTaxTableRow> rows;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};
QV_JSON_RECORD_DECLARE(ParsedTaxTableFile);

// The reply of import_state_tax_table (7 fields).
struct StateTaxImportResult {
    bool success = false;
    std::string state_code;
    std::int32_t tax_year = 0;
    std::optional<std::int64_t> table_id;  // absent when nothing was stored
    std::int32_t brackets_imported = 0;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};
QV_JSON_RECORD_DECLARE(StateTaxImportResult);

}  // namespace qv::models
