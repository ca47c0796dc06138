// Rows of projects and of the employees assigned to them: the readers (by
// column name) and the statements of the project store. Every function runs
// on a connection whose lock the caller holds; failures come back through the
// database-error mapper unless noted.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/projects/project.hpp"
#include "models/projects/project_employee.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db
namespace qv::rows {
class ColumnLookup;
}

namespace qv::repo {

// The stored status word, byte for byte: "completed", "on_hold", "cancelled";
// any other text (also "Active") is active.
models::ProjectStatus parse_project_status(std::string_view stored);
std::string_view project_status_word(models::ProjectStatus status);

// One row of the project query (p.*, customer_name, total_hours,
// total_amount), by name; flags are true only for a stored 1.
DbResult<models::Project> read_project_row(const db::Stmt& st, rows::ColumnLookup& cols);
// One row of the assignment query (pe.*, employee_name, project_name), by name.
DbResult<models::ProjectEmployee> read_project_employee_row(const db::Stmt& st, rows::ColumnLookup& cols);

// Projects matching the filter (customer, exact status text, search in name
// or description), by name byte for byte, with the list's paging. Totals
// count every entry of a project, billable or not; none without entries.
Result<std::vector<models::Project>> list_projects(db::Connection& conn, const models::ProjectFilter& filter);
// One project with its totals; any failure is NotFound "Project {id} not found".
Result<models::Project> load_project(db::Connection& conn, std::int64_t id);
// The ten stored columns as given (texts untrimmed); the new id.
Result<std::int64_t> insert_project(db::Connection& conn, const models::Project& p);
// Validation "Project ID required" without an id; an id no row has changes
// nothing.
Status update_project_row(db::Connection& conn, const models::Project& p);
// Refuses a project that time entries, trips, wage allocations, bills or open
// timers point at (Validation, see kProjectHistoryMessage); else deletes it
// and, by cascade, its assignments. Invoices and sales orders are not
// counted: a project they name is refused by its foreign key, answered as
// Validation kProjectInUseMessage. Run it in a transaction so that nothing is
// written between the count and the delete.
Status delete_project_row(db::Connection& conn, std::int64_t id);
inline constexpr std::string_view kProjectHistoryMessage =
    "Cannot delete project with existing time, mileage, payroll, or bill history. Deactivate it instead.";
inline constexpr std::string_view kProjectInUseMessage =
    "Cannot delete project that invoices or sales orders refer to. Deactivate it instead.";

// Active assignments of a project, whatever its status, by employee first
// then last name.
Result<std::vector<models::ProjectEmployee>> list_project_employees(db::Connection& conn, std::int64_t project_id);
// Active assignments of an employee on active projects, by project name.
Result<std::vector<models::ProjectEmployee>> list_employee_projects(db::Connection& conn, std::int64_t employee_id);
// Inserts the pair active, or makes an existing pair active again with the
// given rate (none clears it), keeping its id and assigned_at. The pair's row
// id either way.
Result<std::int64_t> assign_project_employee(db::Connection& conn, const models::ProjectEmployee& a);
// Marks the pair inactive; a pair never assigned is no error.
Status unassign_project_employee(db::Connection& conn, std::int64_t project_id, std::int64_t employee_id);

}  // namespace qv::repo
