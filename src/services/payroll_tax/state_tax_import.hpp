// Around the state tax tables: the downloadable CSV templates, storing a
// previewed file, and installing the small default set on request.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/payroll_tax/tax_table_file.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll_tax {

// The CSV template of a kind (53, 107, 304 and 122 characters for no tax,
// flat rate, bracketed and federal percentage); each reads back through
// read_tax_table_csv as its own kind.
std::string_view tax_table_template_text(models::StateTaxType type);

// Stores a previewed file, in one transaction: the table upserted by its
// (checked, upper-cased) state and year (2026 when absent) and, for a
// bracketed file with rows, its brackets replaced by one per row with a rate
// (statuses mapped to the stored keys, numbered 1, 2, 3 within each status).
// A file with errors stores nothing and answers success false. Refusals:
// "State code is required", the two-letter check, a year outside 2000..2100
// (check_table_year, state_tables.hpp), database errors (nothing stored).
Result<models::StateTaxImportResult> save_imported_state_tax_table(db::Database& db,
                                                                   const models::ParsedTaxTableFile& parsed);

// Overwrites (or creates) the 2026 tables of KY (flat 3.5 %) and of the nine
// states without wage income tax, in one transaction; the labels "KY 2026",
// "AK 2026", ... "NH 2026". A failure stores none of them and is returned.
// Brackets are never touched.
Result<std::vector<std::string>> install_default_state_tables(db::Database& db);

// The stored filing-status key of a file's status text: "married" with
// "joint" -> "married_filing_jointly", with "separate" ->
// "married_filing_separately", "head" -> "head_of_household", "single" ->
// "single", else the lower-cased text with blanks as "_".
std::string imported_filing_status(std::string_view text);

}  // namespace qv::payroll_tax
