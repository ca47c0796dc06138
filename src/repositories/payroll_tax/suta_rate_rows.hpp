// The employer's SUTA rate notices (employer_suta_rates) and the states' own
// unemployment parameters (state_suta_tables). Both keep one row per state
// and year and are saved by state and year, never by id. Each operation takes
// the connection lock across its statements and opens no transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/payroll_tax/state_tax_table.hpp"

namespace qv::db {
class Database;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// The five columns id, state_code, tax_year, rate, wage_base by position.
DbResult<models::EmployerSutaRate> read_employer_suta_rate_rows(const db::Stmt& st);

// Checks, in this order, stopping at the first (validation errors):
//   code trimmed and upper-cased is two letters A-Z -> "Choose the state (two letters, e.g. TX).";
//   year 2000-2100                    -> "Enter the year the rate notice is for.";
//   rate 0-0.2 (NaN fails)            -> "Enter the rate from your state's notice, as a percentage between 0 and 20.";
//   wage base above 0                 -> "Enter the state's taxable wage base for the year.".
// Then inserts, or updates rate, wage base and updated_at of the row of that
// state and year; the row id (the record's own id is never used).
Result<std::int64_t> store_employer_suta_rate(db::Database& db, const models::EmployerSutaRate& rate);

// Every rate, newest year first, then by state code.
Result<std::vector<models::EmployerSutaRate>> list_employer_suta_rates(db::Database& db);

// Deletes the row; no such row: NotFound "SUTA rate {id} not found".
Status remove_employer_suta_rate(db::Database& db, std::int64_t id);

// The distinct upper-cased states (ascending) where an active, not
// SUTA-exempt employee works (trimmed work state, else trimmed home state)
// and no rate of that state has a tax year at or before `tax_year`.
Result<std::vector<std::string>> states_missing_suta_rate(db::Database& db, std::int32_t tax_year);

// Every state_suta_tables row by state code, then newest year first.
Result<std::vector<models::StateSutaTable>> list_state_suta_tables(db::Database& db);

// The active row of the (normalized) state with the highest year, or none.
Result<std::optional<models::StateSutaTable>> find_active_state_suta_table(db::Database& db,
                                                                           std::string_view state_code);

// Updates the row of the record's (checked, upper-cased) state and year, or
// inserts one; the row id. The record's id and time stamps are ignored and
// no other value is validated.
Result<std::int64_t> save_state_suta_table(db::Database& db, const models::StateSutaTable& table);

}  // namespace qv::repo
