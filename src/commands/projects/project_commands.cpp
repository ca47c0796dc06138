// Commands on projects and the employees assigned to them: one service call
// each (services/projects/projects.hpp).
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "commands/projects/register.hpp"
#include "lib/command_binding.hpp"
#include "models/projects/project.hpp"
#include "models/projects/project_employee.hpp"
#include "services/projects/projects.hpp"

namespace qv::commands {

namespace {

// The text inside lib::Arg is the argument's name as the caller sends it, so changing "filter"
// breaks callers even though the code still compiles. The star unwraps the parsed record for the
// service.
Result<std::vector<models::Project>> get_projects(db::Database& db, lib::Arg<"filter", models::ProjectFilter> filter) {
    return projects::list_projects(db, *filter);
}

Result<models::Project> get_project(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return projects::load_project(db, *id);
}

// Failure is plain text here, while the reads above use Result. The service's answer is returned
// as it comes, with no format_app_error step, so its error must itself convert to a string.
std::expected<models::Project, std::string> create_project(db::Database& db,
                                                           lib::Arg<"project", models::Project> project) {
    return projects::create_project(db, *project);
}

// There is no separate id argument: the project record itself has to tell the service which
// project to change.
std::expected<models::Project, std::string> update_project(db::Database& db,
                                                           lib::Arg<"project", models::Project> project) {
    return projects::update_project(db, *project);
}

std::expected<void, std::string> delete_project(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return projects::delete_project(db, *id);
}

Result<std::vector<models::ProjectEmployee>> get_project_employees(db::Database& db,
                                                                   lib::Arg<"projectId", std::int64_t> project_id) {
    return projects::list_project_employees(db, *project_id);
}

// The mirror of get_project_employees: the same row type, looked up from the employee's side.
Result<std::vector<models::ProjectEmployee>> get_employee_projects(db::Database& db,
                                                                   lib::Arg<"employeeId", std::int64_t> employee_id) {
    return projects::list_employee_projects(db, *employee_id);
}

Result<std::int64_t> assign_employee_to_project(db::Database& db,
                                                lib::Arg<"assignment", models::ProjectEmployee> assignment) {
    return projects::assign_project_employee(db, *assignment);
}

// An assignment is ended by its project and employee, not by the number that
// assign_employee_to_project answers. Both arguments unwrap to std::int64_t, so swapping them in
// the service call would still compile.
Status unassign_employee_from_project(db::Database& db, lib::Arg<"projectId", std::int64_t> project_id,
                                      lib::Arg<"employeeId", std::int64_t> employee_id) {
    return projects::unassign_project_employee(db, *project_id, *employee_id);
}

}  // namespace

// The functions above sit in an unnamed namespace, so other files cannot name them; a command left
// out of this list cannot be reached through the registry.
void projects_detail::register_project_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_projects", &get_projects);
    lib::add_command(r, "get_project", &get_project);
    lib::add_command(r, "create_project", &create_project);
    lib::add_command(r, "update_project", &update_project);
    lib::add_command(r, "delete_project", &delete_project);
    lib::add_command(r, "get_project_employees", &get_project_employees);
    lib::add_command(r, "get_employee_projects", &get_employee_projects);
    lib::add_command(r, "assign_employee_to_project", &assign_employee_to_project);
    lib::add_command(r, "unassign_employee_from_project", &unassign_employee_from_project);
}

}  // namespace qv::commands
