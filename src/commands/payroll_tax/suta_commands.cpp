// The seven state unemployment commands (synchronous): the states' own SUTA
// parameters and the employer's rate notices, both saved by state and year.
#include <optional>
#include <string>
#include <vector>

#include "commands/payroll_tax/register.hpp"
#include "lib/command_binding.hpp"
#include "models/payroll_tax/state_tax_table.hpp"
#include "repositories/payroll_tax/suta_rate_rows.hpp"
#include "services/payroll_tax/rate_checks.hpp"
#include "services/payroll_tax/state_tables.hpp"

namespace qv::commands::payroll_tax_detail {

namespace {

using models::EmployerSutaRate;
using models::StateSutaTable;

// These are the states' own parameters; the rates assigned to the employer are a separate list,
// read by get_employer_suta_rates.
Result<std::vector<StateSutaTable>> get_state_suta_tables(db::Database& db) { return repo::list_state_suta_tables(db); }

// The state code goes through the service, not directly to the repository. Null is a successful
// reply, so callers must handle it apart from an error.
Result<std::optional<StateSutaTable>> get_active_state_suta(db::Database& db, lib::Arg<"stateCode", std::string> code) {
    return payroll_tax::find_active_state_suta(db, *code);
}

// One command covers both new and changed tables, because the state and year, not an id, decide
// which row is saved.
Result<std::int64_t> save_state_suta_table(db::Database& db, lib::Arg<"table", StateSutaTable> table) {
    return payroll_tax::store_state_suta_table(db, *table);
}

Result<std::vector<EmployerSutaRate>> get_employer_suta_rates(db::Database& db) {
    return repo::list_employer_suta_rates(db);
}

// Saved by state and year like the state's table above, so a second notice for the same pair is a
// save to the same entry and not an additional one.
Result<std::int64_t> save_employer_suta_rate(db::Database& db, lib::Arg<"rate", EmployerSutaRate> rate) {
    return payroll_tax::store_employer_suta_rate(db, *rate);
}

// Deletion goes by the row's id although saving goes by state and year, so the caller needs the id
// from the list or from the save.
Status delete_employer_suta_rate(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return repo::remove_employer_suta_rate(db, *id);
}

// The answer is for one tax year, and an empty list is a success: no state was found without a
// rate.
Result<std::vector<std::string>> get_states_missing_suta_rate(db::Database& db,
                                                              lib::Arg<"taxYear", std::int32_t> year) {
    return payroll_tax::states_missing_suta_rate(db, *year);
}

}  // namespace

// There is no command here to delete a state's own table; only the employer's rates have one.
void register_suta_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_state_suta_tables", &get_state_suta_tables);
    lib::add_command(r, "get_active_state_suta", &get_active_state_suta);
    lib::add_command(r, "save_state_suta_table", &save_state_suta_table);
    lib::add_command(r, "get_employer_suta_rates", &get_employer_suta_rates);
    lib::add_command(r, "save_employer_suta_rate", &save_employer_suta_rate);
    lib::add_command(r, "delete_employer_suta_rate", &delete_employer_suta_rate);
    lib::add_command(r, "get_states_missing_suta_rate", &get_states_missing_suta_rate);
}

}  // namespace qv::commands::payroll_tax_detail
