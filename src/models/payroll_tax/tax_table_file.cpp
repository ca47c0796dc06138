/*
 * Ties the parsed state tax table, its bracket rows and the reply of an import to their JSON keys.
 * The table record nests the row record through rows, and errors and warnings travel in the same
 * form in the table and in the reply.
 */
#include "models/payroll_tax/tax_table_file.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(ParsedTaxTableRow,
               field("filing_status", &Self::filing_status),
               field("min_income", &Self::min_income, money),
               field("max_income", &Self::max_income, money),
               field("base_tax", &Self::base_tax, money),
               field("rate", &Self::rate),
               field("plus_rate_on_excess", &Self::plus_rate_on_excess));

QV_JSON_RECORD(ParsedTaxTableFile,
               field("state_code", &Self::state_code),
               field("tax_year", &Self::tax_year),
               field("tax_type", &Self::tax_type),
               field("flat_rate", &Self::flat_rate),
               field("standard_deduction", &Self::standard_deduction, money),
               field("rows", &Self::rows),
               field("errors", &Self::errors),
               field("warnings", &Self::warnings));

QV_JSON_RECORD(StateTaxImportResult,
               field("success", &Self::success),
               field("state_code", &Self::state_code),
               field("tax_year", &Self::tax_year),
               field("table_id", &Self::table_id),
               field("brackets_imported", &Self::brackets_imported),
               field("errors", &Self::errors),
               field("warnings", &Self::warnings));

}  // namespace qv::models
