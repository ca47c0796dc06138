// Projects and their team: the list and reads, and the changes with their
// audit rows. A change, the read of the row before it and its audit row
// (table "projects", values {"name": ...}, "" for a prior row that could not
// be read) run in one transaction; a failed audit insert is reported on
// standard error and the change stands. The stored project is read back
// after the transaction.
//
// Changes answer the ready rejection text (shown unchanged): the checks'
// texts, the bare "Project ID required", or the service error's display text.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "models/projects/project.hpp"
#include "models/projects/project_employee.hpp"

namespace qv::db {
class Database;
}

namespace qv::projects {

Result<std::vector<models::Project>> list_projects(db::Database& db, const models::ProjectFilter& filter);
// NotFound "Project {id} not found" for any failure.
Result<models::Project> load_project(db::Database& db, std::int64_t id);

// Checks, insert, "INSERT" audit row; the stored project.
std::expected<models::Project, std::string> create_project(db::Database& db, const models::Project& p);
// Checks (before the id), "Project ID required", update, "UPDATE" audit row
// (also for an id no project has); the stored project, else "Not found:
// Project {id} not found".
std::expected<models::Project, std::string> update_project(db::Database& db, const models::Project& p);
// "Not found: Project {id} not found" for an id no project has, the history
// guard, delete, "DELETE" audit row. A refused delete writes no audit row.
std::expected<void, std::string> delete_project(db::Database& db, std::int64_t id);

Result<std::vector<models::ProjectEmployee>> list_project_employees(db::Database& db, std::int64_t project_id);
Result<std::vector<models::ProjectEmployee>> list_employee_projects(db::Database& db, std::int64_t employee_id);
// The pair's row id (the existing row's when the pair was assigned before).
Result<std::int64_t> assign_project_employee(db::Database& db, const models::ProjectEmployee& a);
Status unassign_project_employee(db::Database& db, std::int64_t project_id, std::int64_t employee_id);

}  // namespace qv::projects
