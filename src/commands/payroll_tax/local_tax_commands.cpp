// The twelve local tax commands (asynchronous): definitions, brackets,
// employee assignments, paycheck amounts and the summary. Bracket saves run
// in one transaction; a tax withheld on a paycheck is never deleted.
#include <string>
#include <vector>

#include "commands/payroll_tax/register.hpp"
#include "lib/command_binding.hpp"
#include "models/payroll_tax/employer_tax_id.hpp"
#include "models/payroll_tax/local_tax.hpp"
#include "repositories/payroll_tax/employer_tax_id_rows.hpp"
#include "repositories/payroll_tax/local_tax_rows.hpp"
#include "services/payroll_tax/employer_tax_ids.hpp"
#include "services/payroll_tax/rate_checks.hpp"
#include "services/payroll_tax/tax_table_edits.hpp"

namespace qv::commands::payroll_tax_detail {

namespace {

using models::EmployeeLocalTax;
using models::LocalTaxBracket;
using models::LocalTaxDefinition;

// The filter is handed to the repository as received; no defaults are filled in and nothing is
// narrowed in this layer.
Result<std::vector<LocalTaxDefinition>> get_local_tax_definitions(db::Database& db,
                                                                  lib::Arg<"filter", models::LocalTaxFilter> filter) {
    return repo::list_local_tax_definitions(db, *filter);
}

// The reply type has no null form, unlike the state table lookups, so success always carries a
// definition.
Result<LocalTaxDefinition> get_local_tax_definition(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return repo::load_local_tax_definition(db, *id);
}

// Saves, then reads the row back by its new id, so the caller gets the definition as stored and
// not an echo of what was sent. The save is the same service call update_local_tax_definition
// makes; only the id tells the two apart.
Result<LocalTaxDefinition> create_local_tax_definition(db::Database& db,
                                                       lib::Arg<"definition", LocalTaxDefinition> definition) {
    // An id sent by the caller is dropped, so a create cannot become a save over an existing
    // definition: one sent with id 7 reaches the service with no id at all.
    definition->id.reset();
    auto id = payroll_tax::store_local_tax_definition(db, *definition);
    // A failed save must return here, since there is then no id to dereference for the read below.
    if (!id) return fail(id.error());
    return repo::load_local_tax_definition(db, *id);
}

Result<LocalTaxDefinition> update_local_tax_definition(db::Database& db,
                                                       lib::Arg<"definition", LocalTaxDefinition> definition) {
    // Without an id the save would look just like the one create makes, so it is refused before
    // the database is used. Only the presence of an id is tested here, not whether a definition
    // has it.
    if (!definition->id) return fail(AppError::validation("Local tax ID required"));
    auto id = payroll_tax::store_local_tax_definition(db, *definition);
    if (!id) return fail(id.error());
    // The read is a second call after the save, so an error from it does not mean that the save
    // failed.
    return repo::load_local_tax_definition(db, *id);
}

// Goes through the service and not straight to the repository as the reads do, so the rules on
// what may be deleted apply.
Status delete_local_tax_definition(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return payroll_tax::delete_local_tax_definition(db, *id);
}

Result<std::vector<LocalTaxBracket>> get_local_tax_brackets(db::Database& db, lib::Arg<"localTaxId", std::int64_t> id) {
    return repo::load_local_tax_brackets(db, *id);
}

// The tax's brackets arrive as one list and go to the service in one call, which is what lets them
// be saved together in one transaction. Sending them one by one would lose that.
Status save_local_tax_brackets(db::Database& db, lib::Arg<"localTaxId", std::int64_t> id,
                               lib::Arg<"brackets", std::vector<LocalTaxBracket>> brackets) {
    return payroll_tax::save_local_tax_brackets(db, *id, *brackets);
}

Result<std::vector<EmployeeLocalTax>> get_employee_local_taxes(db::Database& db,
                                                               lib::Arg<"employeeId", std::int64_t> id) {
    return repo::load_employee_local_taxes(db, *id);
}

// The employee and the tax are both inside the assignment object, while the removal below takes
// them as two separate ids.
Result<std::int64_t> assign_local_tax_to_employee(db::Database& db,
                                                  lib::Arg<"assignment", EmployeeLocalTax> assignment) {
    return payroll_tax::assign_local_tax_to_employee(db, *assignment);
}

// The assignment is found by the pair of employee and tax, not by an id of its own, and is
// deactivated, not deleted. The two ids have the same type, so swapping them would still compile.
Status remove_local_tax_from_employee(db::Database& db, lib::Arg<"employeeId", std::int64_t> employee,
                                      lib::Arg<"localTaxId", std::int64_t> tax) {
    return repo::deactivate_employee_local_tax(db, *employee, *tax);
}

// The id is that of a payroll item, meaning one paycheck, and not of an employee or a local tax.
Result<std::vector<models::PayrollLocalTax>> get_payroll_item_local_taxes(
    db::Database& db, lib::Arg<"payrollItemId", std::int64_t> id) {
    return repo::load_payroll_item_local_taxes(db, *id);
}

// The dates are bound as DateArg, as in the workers' compensation report, where a range must be
// made of real days because dates are compared as text. A plain string argument would lose that
// distinction.
Result<std::vector<models::LocalTaxSummaryRow>> get_local_tax_summary(db::Database& db,
                                                                      lib::DateArg<"startDate"> start,
                                                                      lib::DateArg<"endDate"> end) {
    return repo::local_tax_summary(db, *start, *end);
}

Result<std::vector<models::EmployerTaxId>> get_employer_tax_ids(db::Database& db) {
    return repo::list_employer_tax_ids(db);
}

// Answers with the same list type as get_employer_tax_ids, not with a bare id or status, so the
// caller needs no different handling for the two replies.
Result<std::vector<models::EmployerTaxId>> save_employer_tax_id(db::Database& db,
                                                                lib::Arg<"id", models::EmployerTaxIdArgs> id) {
    return payroll_tax::save_employer_tax_id(db, *id);
}

}  // namespace

// Each handler's parameter types carry the argument names, so only the command name and the
// function are given here. Changing the text in an Arg changes what callers must send, even though
// nothing below changes.
void register_local_tax_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_local_tax_definitions", &get_local_tax_definitions);
    lib::add_command(r, "get_local_tax_definition", &get_local_tax_definition);
    lib::add_command(r, "create_local_tax_definition", &create_local_tax_definition);
    lib::add_command(r, "update_local_tax_definition", &update_local_tax_definition);
    lib::add_command(r, "delete_local_tax_definition", &delete_local_tax_definition);
    lib::add_command(r, "get_local_tax_brackets", &get_local_tax_brackets);
    lib::add_command(r, "save_local_tax_brackets", &save_local_tax_brackets);
    lib::add_command(r, "get_employee_local_taxes", &get_employee_local_taxes);
    lib::add_command(r, "assign_local_tax_to_employee", &assign_local_tax_to_employee);
    lib::add_command(r, "remove_local_tax_from_employee", &remove_local_tax_from_employee);
    lib::add_command(r, "get_payroll_item_local_taxes", &get_payroll_item_local_taxes);
    lib::add_command(r, "get_local_tax_summary", &get_local_tax_summary);
    lib::add_command(r, "get_employer_tax_ids", &get_employer_tax_ids);
    lib::add_command(r, "save_employer_tax_id", &save_employer_tax_id);
}

}  // namespace qv::commands::payroll_tax_detail
