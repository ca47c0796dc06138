// The host's project commands: projects and the employees assigned to them.
// Each calls the desktop command's service (its field checks, its history
// guard on delete and its audit row). An update or delete checks the
// project's edit lease first; the change is then booked (author stamp,
// audit, notice, release of the writer's project leases). An assignment
// change announces its project. No row-version check: the last save wins.
#include <cstdint>
#include <optional>

#include "boundary/bookkeeping.hpp"
#include "boundary/versioned_save.hpp"
#include "boundary/leases.hpp"
#include "boundary/news_log.hpp"
#include "boundary/remote_command_table.hpp"
#include "json/record.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/payroll/payroll_args.hpp"
#include "models/projects/project.hpp"
#include "models/projects/project_employee.hpp"
#include "models/projects/project_records.hpp"
#include "services/projects/projects.hpp"

namespace qv::boundary {

// Reads each request's JSON into a typed argument record, runs the project service on it and turns
// the outcome into a RemoteResult. A failed step returns its error at once, so booking and notices
// follow only a service call that succeeded. Create and update then load the project again for
// their reply, while delete and unassign answer with an empty value. The handlers keep no state
// between calls; register_project_handlers ties them to their command names.
struct RemoteProjectListArgs {
    std::optional<models::ProjectFilter> filter;  // absent or null: every project
};
QV_JSON_RECORD_DECLARE(RemoteProjectListArgs);
QV_JSON_RECORD(RemoteProjectListArgs, field("filter", &Self::filter, defaulted));

// Create and update share this shape, but only update looks at the version; create ignores one
// that is sent.
struct RemoteProjectArgs {
    models::Project project;
    std::optional<std::int64_t> expected_row_version;  // the version the client read; absent: unchecked
};
QV_JSON_RECORD_DECLARE(RemoteProjectArgs);
QV_JSON_RECORD(RemoteProjectArgs, field("project", &Self::project),
               field("expected_row_version", &Self::expected_row_version, defaulted));

// The 0 is just a starting value: project_id is not marked defaulted, unlike the filter above.
struct RemoteProjectIdArgs {
    std::int64_t project_id = 0;
};
QV_JSON_RECORD_DECLARE(RemoteProjectIdArgs);
QV_JSON_RECORD(RemoteProjectIdArgs, field("project_id", &Self::project_id));

struct RemoteAssignmentArgs {
    models::ProjectEmployee assignment;
};
QV_JSON_RECORD_DECLARE(RemoteAssignmentArgs);
QV_JSON_RECORD(RemoteAssignmentArgs, field("assignment", &Self::assignment));

namespace {

// One name for lease checks, row versions, booking and notices, so that they all refer to the same
// record.
constexpr const char* kProjectsTable = "projects";

RemoteResult remote_get_projects(const SessionActor&, db::Database& db, json::Value args) {
    // A null argument is read as an empty object. Its filter is then absent and value_or supplies
    // a default ProjectFilter, so null and an empty object give the same list.
    auto a = read_remote_args<RemoteProjectListArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(projects::list_projects(db, a->filter.value_or(models::ProjectFilter{})));
}

RemoteResult remote_get_project(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(projects::load_project(db, a->id));
}

RemoteResult remote_create_project(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteProjectArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto stored = projects::create_project(db, a->project);
    // The service reports its failure as display text, which is converted to a boundary error
    // before it leaves the handler.
    if (!stored) return std::unexpected(boundary_error_from_display_text(std::move(stored.error())));
    // Needs the id on the stored project. Booking comes before the reload, so the reply is read
    // from the row as the booking left it.
    record_remote_create(actor, db, kProjectsTable, *stored->id);
    return remote_record(projects::load_project(db, *stored->id));
}

RemoteResult remote_update_project(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteProjectArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (a->project.id) {
        // A set optional is the refusal to send back; an empty one means go on. Asking before the
        // save means a refused caller has changed nothing.
        if (auto held = check_record_not_held(actor, db, kProjectsTable, *a->project.id))
            return std::unexpected(std::move(*held));
    }
    // Holds the write, the booking and the reload together, so both exits below run the same
    // steps. It captures the arguments by reference and must therefore finish before the handler
    // returns.
    const auto save = [&]() -> RemoteResult {
        auto stored = projects::update_project(db, a->project);
        if (!stored) return std::unexpected(boundary_error_from_display_text(std::move(stored.error())));
        // Reads the id without a test, so it relies on update_project refusing a project that has
        // none.
        record_remote_update(actor, db, kProjectsTable, *a->project.id);
        return remote_record(projects::load_project(db, *a->project.id));
    };
    // With no id there is no row whose version could be compared; the service alone judges the
    // request.
    if (!a->project.id) return save();
    // For project 12 with expected version 7, the call gets 12, 7 and the save step.
    return remote_at_row_version(db, kProjectsTable, *a->project.id, a->expected_row_version, save);
}

RemoteResult remote_delete_project(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto held = check_record_not_held(actor, db, kProjectsTable, a->id)) return std::unexpected(std::move(*held));
    if (auto d = projects::delete_project(db, a->id); !d)
        return std::unexpected(boundary_error_from_display_text(std::move(d.error())));
    record_remote_change(actor, db, kProjectsTable, a->id);
    return json::Value();
}

RemoteResult remote_assign_employee_to_project(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteAssignmentArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto id = remote(projects::assign_project_employee(db, a->assignment));
    if (!id) return std::unexpected(std::move(id.error()));
    // The assignment has no notice of its own: the project it names is announced instead, and only
    // after the service succeeded.
    announce_row_change(db, kProjectsTable, a->assignment.project_id);
    return integer_result(*id);
}

RemoteResult remote_unassign_employee_from_project(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ProjectEmployeeArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto r = remote(projects::unassign_project_employee(db, a->project_id, a->employee_id)); !r)
        return std::unexpected(r.error());
    announce_row_change(db, kProjectsTable, a->project_id);
    return json::Value();
}

RemoteResult remote_get_employee_projects(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::EmployeeIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(projects::list_employee_projects(db, a->employee_id));
}

RemoteResult remote_get_project_employees(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteProjectIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(projects::list_project_employees(db, a->project_id));
}

}  // namespace

// The strings are the names clients call, so changing one breaks its callers, while a handler can
// be renamed freely. The handlers are local to this file, which makes this the one place that can
// bind them.
void register_project_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_projects", &remote_get_projects);
    binder.bind("get_project", &remote_get_project);
    binder.bind("create_project", &remote_create_project);
    binder.bind("update_project", &remote_update_project);
    binder.bind("delete_project", &remote_delete_project);
    binder.bind("assign_employee_to_project", &remote_assign_employee_to_project);
    binder.bind("unassign_employee_from_project", &remote_unassign_employee_from_project);
    binder.bind("get_employee_projects", &remote_get_employee_projects);
    binder.bind("get_project_employees", &remote_get_project_employees);
}

}  // namespace qv::boundary
