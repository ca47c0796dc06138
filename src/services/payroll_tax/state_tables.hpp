// The state withholding tables and the states' unemployment parameters as
// the window's commands and the LAN host both reach them: each lookup by
// state or year checks what it is given before anything is read, and each
// save of a withholding table checks its year, so one call is refused the
// same way, in the same words, through either door.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/payroll_tax/state_tax_table.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll_tax {

// The state a lookup or a table file names: trimmed, upper-cased, and one of
// the 50 states or DC, else Validation "State code must be the two-letter
// code of a US state (such as TX)" (util/field_checks).
Result<std::string> state_table_state(std::string_view code);

// The year a lookup or a table file names: within the tax tables' years,
// else Validation "Tax year must be from 2000 to 2100, the years the program
// has tax tables for" (util/field_checks).
Status state_table_year(std::int64_t year);

// The table of exactly that state and year, or none. State, then year.
Result<std::optional<models::StateTaxTable>> find_state_tax_table(db::Database& db, std::string_view code,
                                                                  std::int64_t year);

// The state's active table with the highest year, or none.
Result<std::optional<models::StateTaxTable>> find_active_state_tax_table(db::Database& db, std::string_view code);

// The years of the state's tables, newest first.
Result<std::vector<std::int32_t>> tax_years_of_state(db::Database& db, std::string_view code);

// The state's active unemployment parameters with the highest year, or none.
Result<std::optional<models::StateSutaTable>> find_active_state_suta(db::Database& db, std::string_view code);

// repo::states_missing_suta_rate of a checked year.
Result<std::vector<std::string>> states_missing_suta_rate(db::Database& db, std::int64_t year);

// The year of a table being saved (withholding, unemployment, imported): the
// tax tables' years, else Validation "Enter the year the table is for.".
Status check_table_year(std::int64_t year);

// A new withholding table, or a rewrite of the one with the record's id (no
// such row: nothing changes): check_table_year, then the store checks the
// state ("Choose the state (two letters, e.g. TX).").
Result<std::int64_t> add_state_tax_table(db::Database& db, const models::StateTaxTable& table);
Status change_state_tax_table(db::Database& db, const models::StateTaxTable& table);

}  // namespace qv::payroll_tax
