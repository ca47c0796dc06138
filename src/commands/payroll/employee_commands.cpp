// The five employee commands. Create and update take the identifiers out of
// the record, seal them and answer the stored employee, which never carries
// `ssn` and always has null bank numbers.
#include <expected>
#include <string>
#include <vector>

#include "commands/payroll/register.hpp"
#include "lib/command_binding.hpp"
#include "models/payroll/employee.hpp"
#include "repositories/payroll/employee_rows.hpp"
#include "services/payroll/payroll_service.hpp"

namespace qv::commands::payroll_detail {

namespace {

using models::Employee;

// The filter is not an optional, in contrast to the vehicle list, so there is no fallback to a
// default one here.
Result<std::vector<models::EmployeeSummary>> get_employees(db::Database& db,
                                                           lib::Arg<"filter", models::EmployeeFilter> filter) {
    return repo::query_employees(db, *filter);
}

// Read directly from the repository, without the session key that the two writing commands need.
Result<Employee> get_employee(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return repo::load_employee(db, *id);
}

// Errors are plain strings here, while the reads and the delete use the Result and Status types.
std::expected<Employee, std::string> create_employee(db::Database& db, net::SessionKey& key,
                                                     lib::Arg<"employee", Employee> employee) {
    // The record is moved into the service, so the argument must not be read after this call.
    return payroll::create_employee_with_identifiers(db, key, std::move(*employee));
}

std::expected<Employee, std::string> update_employee(db::Database& db, net::SessionKey& key,
                                                     lib::Arg<"employee", Employee> employee) {
    // Takes the same route as a create, identifiers included; the employee is known by the record
    // alone, as no id is passed beside it.
    return payroll::update_employee_with_identifiers(db, key, std::move(*employee));
}

Status delete_employee(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return payroll::remove_employee(db, *id);
}

}  // namespace

// The order of these lines carries no meaning to the functions; each pairs one name with one
// function.
void register_employee_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_employees", &get_employees);
    lib::add_command(r, "get_employee", &get_employee);
    lib::add_command(r, "create_employee", &create_employee);
    lib::add_command(r, "update_employee", &update_employee);
    lib::add_command(r, "delete_employee", &delete_employee);
}

}  // namespace qv::commands::payroll_detail
