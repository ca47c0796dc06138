// The four opening-balance commands of the employee form: list, check (no
// database), save and delete an employee's prior-system payroll figures.
#include <string>
#include <vector>

#include "commands/payroll/register.hpp"
#include "lib/command_binding.hpp"
#include "models/payroll/prior_payroll.hpp"
#include "services/payroll/prior_payroll.hpp"

namespace qv::commands::payroll_detail {

namespace {

// The key is the employee's id, unlike delete_prior_payroll, which takes the id of the record
// itself.
Result<std::vector<models::PriorPayroll>> get_prior_payroll(db::Database& db,
                                                            lib::Arg<"employeeId", std::int64_t> employee_id) {
    return payroll::load_prior_payroll_for_employee(db, *employee_id);
}

// Takes no database, so figures can be judged before they are saved. The findings are the returned
// strings, and the reply type has no error form.
std::vector<std::string> check_prior_payroll(lib::Arg<"prior", models::PriorPayroll> prior) {
    return payroll::check_prior_payroll_figures(*prior);
}

// Adds no check of its own and does not call check_prior_payroll, so a refusal can come only from
// the service and reaches the caller unchanged.
Result<std::int64_t> set_prior_payroll(db::Database& db, lib::Arg<"prior", models::PriorPayroll> prior) {
    return payroll::save_prior_payroll(db, *prior);
}

Status delete_prior_payroll(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return payroll::remove_prior_payroll(db, *id);
}

}  // namespace

// The handlers above are local to this file, so other files reach them only through the names
// registered here.
void register_prior_payroll_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_prior_payroll", &get_prior_payroll);
    lib::add_command(r, "check_prior_payroll", &check_prior_payroll);
    lib::add_command(r, "set_prior_payroll", &set_prior_payroll);
    lib::add_command(r, "delete_prior_payroll", &delete_prior_payroll);
}

}  // namespace qv::commands::payroll_detail
