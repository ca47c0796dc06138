// The store of state withholding tables (state_tax_tables) and their brackets
// (state_tax_brackets). Every operation takes the connection lock for its own
// statements (re-entrant: inside a caller's transaction it joins it) and opens
// no transaction; database failures come back through the database-error
// mapper. Codes are written trimmed and upper-cased (refused unless two
// letters A-Z) and looked up the same way; rows already stored in another
// case are read as stored.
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

namespace qv::repo {

// Lenient kind of a stored or requested text: the whole text lower-cased (not
// trimmed), then "no_tax", "flat_rate", "bracketed", "federal_percentage";
// any other text, the empty one included, is flat rate. Never fails.
models::StateTaxType parse_state_tax_type(std::string_view text);

// Inserts one row from the record's fields 2-16 (`id`, `created_at`,
// `updated_at` ignored); the new id. A second table of the same state and
// year fails on the unique constraint (database error).
Result<std::int64_t> insert_state_tax_table(db::Database& db, const models::StateTaxTable& table);

// Rewrites the row whose id is the record's `id` (every column but
// `created_at`; `updated_at` becomes now). No such row, or no id: nothing
// changes and it succeeds.
Status store_state_tax_table(db::Database& db, const models::StateTaxTable& table);

// Deletes the row and, by the cascade, its brackets. No such row: NotFound
// "State tax table {id} not found".
Status remove_state_tax_table(db::Database& db, std::int64_t id);

// Inserts, or overwrites every column of the stored row of the same state and
// year (keeping its id and created_at); the row id. Brackets are left alone.
// Atomic only inside the caller's transaction.
Result<std::int64_t> upsert_state_tax_table(db::Database& db, const models::StateTaxTable& table);

// The table of exactly that (normalized) state code and year, or none.
Result<std::optional<models::StateTaxTable>> load_state_tax_table(db::Database& db, std::string_view state_code,
                                                                  std::int32_t tax_year);

// Every table, by state code, then newest year first.
Result<std::vector<models::StateTaxTable>> list_state_tax_tables(db::Database& db);

// The active table of the (normalized) state with the highest tax year, or
// none (not an error) when the state has no active table. The paycheck's
// state withholding uses this one.
Result<std::optional<models::StateTaxTable>> find_active_state_tax_table(db::Database& db,
                                                                         std::string_view state_code);

// Deletes every bracket of the table, then inserts the given ones in list
// order under `table_id` (each bracket's own id and table id are ignored).
// Stops at the first failing insert; atomic only inside the caller's
// transaction (payroll_tax::save_state_tax_brackets wraps it).
Status replace_state_tax_brackets(db::Database& db, std::int64_t table_id,
                                  const std::vector<models::StateTaxBracket>& brackets);

// The table's brackets by filing status (plain text order), then bracket_order.
Result<std::vector<models::StateTaxBracket>> list_state_tax_brackets(db::Database& db, std::int64_t table_id);

// The table's brackets of one filing status (compared exactly), by bracket_order.
Result<std::vector<models::StateTaxBracket>> list_state_tax_brackets_by_status(db::Database& db, std::int64_t table_id,
                                                                               std::string_view filing_status);

// The distinct state codes that have a table, in text order.
Result<std::vector<std::string>> list_states_with_tax_tables(db::Database& db);

// The distinct years of the (normalized) state's tables, newest first.
Result<std::vector<std::int32_t>> list_tax_years_for_state(db::Database& db, std::string_view state_code);

}  // namespace qv::repo
