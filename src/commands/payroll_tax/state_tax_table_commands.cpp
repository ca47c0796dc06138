// The eleven state withholding table commands (synchronous). Codes are
// written trimmed and upper-cased and looked up the same way, a state or
// year checked by the service (services/payroll_tax/state_tables.hpp); an
// update of an id without a row changes nothing and answers null.
#include <optional>
#include <string>
#include <vector>

#include "commands/payroll_tax/register.hpp"
#include "lib/command_binding.hpp"
#include "models/payroll_tax/state_tax_table.hpp"
#include "repositories/payroll_tax/state_tax_table_rows.hpp"
#include "services/payroll_tax/state_tables.hpp"
#include "services/payroll_tax/tax_table_edits.hpp"

namespace qv::commands::payroll_tax_detail {

namespace {

using models::StateTaxBracket;
using models::StateTaxTable;

// Reads straight from the repository, as there is no state code to normalize and no year to check.
Result<std::vector<StateTaxTable>> get_state_tax_tables(db::Database& db) { return repo::list_state_tax_tables(db); }

// Goes through the service so that the code is normalized before the lookup: " ny " is looked up
// as "NY". The optional lets a search that finds nothing succeed with null, apart from a refused
// state or year, which is an error.
Result<std::optional<StateTaxTable>> get_state_tax_table(db::Database& db, lib::Arg<"stateCode", std::string> code,
                                                         lib::Arg<"taxYear", std::int32_t> year) {
    return payroll_tax::find_state_tax_table(db, *code, *year);
}

// Takes no year, so the choice of the active table for the state is made by the service.
Result<std::optional<StateTaxTable>> get_active_state_tax_table(db::Database& db,
                                                                lib::Arg<"stateCode", std::string> code) {
    return payroll_tax::find_active_state_tax_table(db, *code);
}

// Saves the table's own fields through the service, which normalizes the code; its brackets have a
// separate command, save_state_tax_brackets, that needs the id of the table.
Result<std::int64_t> create_state_tax_table(db::Database& db, lib::Arg<"table", StateTaxTable> table) {
    return payroll_tax::add_state_tax_table(db, *table);
}

// Success carries no value and no row count, so a caller that must know whether the row existed
// has to look the table up itself.
Status update_state_tax_table(db::Database& db, lib::Arg<"table", StateTaxTable> table) {
    return payroll_tax::change_state_tax_table(db, *table);
}

// An id needs none of the checks made on a state or year, so the repository is called directly.
Status delete_state_tax_table(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return repo::remove_state_tax_table(db, *id);
}

Result<std::vector<std::string>> get_states_with_tax_tables(db::Database& db) {
    return repo::list_states_with_tax_tables(db);
}

// Takes a state code and therefore goes through the service, unlike the list of states above,
// which has no input to normalize.
Result<std::vector<std::int32_t>> get_tax_years_for_state(db::Database& db, lib::Arg<"stateCode", std::string> code) {
    return payroll_tax::tax_years_of_state(db, *code);
}

// Takes no filing status; get_state_tax_brackets_by_status is the narrower form for the same table
// id.
Result<std::vector<StateTaxBracket>> get_state_tax_brackets(db::Database& db, lib::Arg<"tableId", std::int64_t> id) {
    return repo::list_state_tax_brackets(db, *id);
}

// The filing status goes to the repository as received: the trimming and upper-casing described
// for state codes is not applied to it in this layer.
Result<std::vector<StateTaxBracket>> get_state_tax_brackets_by_status(db::Database& db,
                                                                      lib::Arg<"tableId", std::int64_t> id,
                                                                      lib::Arg<"filingStatus", std::string> status) {
    return repo::list_state_tax_brackets_by_status(db, *id, *status);
}

// The table id is an argument of its own beside the list, so the target table is known even when
// the list is empty.
Status save_state_tax_brackets(db::Database& db, lib::Arg<"tableId", std::int64_t> id,
                               lib::Arg<"brackets", std::vector<StateTaxBracket>> brackets) {
    return payroll_tax::save_state_tax_brackets(db, *id, *brackets);
}

}  // namespace

// The command names are plain strings, separate from the function names. Renaming a handler leaves
// its command as it was, while changing the string breaks callers that still use the old one.
void register_state_tax_table_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_state_tax_tables", &get_state_tax_tables);
    lib::add_command(r, "get_state_tax_table", &get_state_tax_table);
    lib::add_command(r, "get_active_state_tax_table", &get_active_state_tax_table);
    lib::add_command(r, "create_state_tax_table", &create_state_tax_table);
    lib::add_command(r, "update_state_tax_table", &update_state_tax_table);
    lib::add_command(r, "delete_state_tax_table", &delete_state_tax_table);
    lib::add_command(r, "get_states_with_tax_tables", &get_states_with_tax_tables);
    lib::add_command(r, "get_tax_years_for_state", &get_tax_years_for_state);
    lib::add_command(r, "get_state_tax_brackets", &get_state_tax_brackets);
    lib::add_command(r, "get_state_tax_brackets_by_status", &get_state_tax_brackets_by_status);
    lib::add_command(r, "save_state_tax_brackets", &save_state_tax_brackets);
}

}  // namespace qv::commands::payroll_tax_detail
