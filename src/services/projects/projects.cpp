/*
 * Reads and changes projects and their teams. Reads lock the connection and hand the query to the
 * repository. A project change follows a fixed path: input checks and money rounding on a copy,
 * then a transaction that looks up the rows involved, writes, and makes the audit call last, so a
 * refused write is not logged. Inside the transaction errors are AppError values; they become
 * display text only afterwards, when create and update also read the stored row back.
 */
#include "services/projects/projects.hpp"

#include <optional>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "json/json.hpp"
#include "repositories/projects/project_rows.hpp"
#include "services/audit/audit_log.hpp"
#include "services/projects/project_checks.hpp"

namespace qv::projects {

namespace {

// Serves both as the table require_row looks in and as the table name given to the audit log, so
// it has to stay the real table name.
constexpr std::string_view kProjectsTable = "projects";

// {"name": ...}, compact.
std::string project_audit_value(const std::string& name) {
    // Only the name is recorded: a change to the customer alone gives the same value before and
    // after, such as {"name":"Dock"} twice.
    json::Value v = json::Value::object();
    v.set("name", json::Value(name));
    return json::write(v);
}

// The prior row's audit value, "" when it could not be read.
std::string prior_project_audit_value(const Result<models::Project>& prior) {
    // An insert passes std::nullopt as the old value instead, so "" marks a failed read and not a
    // project that had no earlier state.
    return prior ? project_audit_value(prior->name) : std::string();
}

// A project's customer must exist; a write that fails anyway on a missing row
// is worded, never the database's own text.
Status project_customer_exists(db::Connection& c, const models::Project& p) {
    return db::require_rows(c, {{"customers", p.customer_id, "Customer"}});
}

std::unexpected<std::string> project_refusal(const AppError& e) { return std::unexpected(format_app_error(e)); }

// Call it after with_transaction has returned: load_project takes the connection lock itself. The
// change is finished by then, so an error text from here concerns the read alone.
std::expected<models::Project, std::string> project_read_back(db::Database& db, std::int64_t id) {
    auto p = load_project(db, id);
    if (!p) return project_refusal(p.error());
    return std::move(*p);
}

}  // namespace

Result<std::vector<models::Project>> list_projects(db::Database& db, const models::ProjectFilter& filter) {
    auto g = db::lock_connection(db);
    return repo::list_projects(g.conn(), filter);
}

Result<models::Project> load_project(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return repo::load_project(g.conn(), id);
}

std::expected<models::Project, std::string> create_project(db::Database& db, const models::Project& sent) {
    // A value here is the rejection text, the reverse of the Status checks below, where a false
    // result means refusal.
    if (auto m = validate_project(sent)) return std::unexpected(std::move(*m));
    models::Project p = sent;
    round_project_money(p);
    auto id = db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        if (auto ref = project_customer_exists(c, p); !ref) return fail(ref.error());
        auto new_id = repo::insert_project(c, p);
        if (!new_id) return new_id;
        (void)ledger::write_audit_log(db, kProjectsTable, *new_id, ledger::kAuditInsert, std::nullopt,
                                      project_audit_value(p.name));
        return new_id;
    });
    if (!id) return project_refusal(id.error());
    return project_read_back(db, *id);
}

std::expected<models::Project, std::string> update_project(db::Database& db, const models::Project& sent) {
    if (auto m = validate_project(sent)) return std::unexpected(std::move(*m));
    if (!sent.id) return std::unexpected(std::string("Project ID required"));
    models::Project p = sent;
    round_project_money(p);
    const std::int64_t id = *p.id;
    auto changed = db::with_transaction(db, [&](db::Connection& c) -> Status {
        // An unknown project is refused before the audit row records a
        // change that never happened.
        if (auto known = db::require_row(c, kProjectsTable, id, "Project"); !known) return known;
        // Has to come before the update, or the audit row would show the new name as the old one.
        // A failed read does not stop the update.
        const Result<models::Project> prior = repo::load_project(c, id);
        if (auto ref = project_customer_exists(c, p); !ref) return ref;
        if (auto up = repo::update_project_row(c, p); !up) return up;
        (void)ledger::write_audit_log(db, kProjectsTable, id, ledger::kAuditUpdate, prior_project_audit_value(prior),
                                      project_audit_value(p.name));
        return {};
    });
    if (!changed) return project_refusal(changed.error());
    return project_read_back(db, id);
}

std::expected<void, std::string> delete_project(db::Database& db, std::int64_t id) {
    auto removed = db::with_transaction(db, [&](db::Connection& c) -> Status {
        if (auto r = db::require_row(c, "projects", id, "Project"); !r) return r;
        // Read while the row still exists; after the delete its name could not be recorded.
        const Result<models::Project> prior = repo::load_project(c, id);
        if (auto del = repo::delete_project_row(c, id); !del) return del;
        (void)ledger::write_audit_log(db, kProjectsTable, id, ledger::kAuditDelete, prior_project_audit_value(prior),
                                      std::nullopt);
        return {};
    });
    if (!removed) return project_refusal(removed.error());
    return {};
}

Result<std::vector<models::ProjectEmployee>> list_project_employees(db::Database& db, std::int64_t project_id) {
    auto g = db::lock_connection(db);
    return repo::list_project_employees(g.conn(), project_id);
}

Result<std::vector<models::ProjectEmployee>> list_employee_projects(db::Database& db, std::int64_t employee_id) {
    auto g = db::lock_connection(db);
    return repo::list_employee_projects(g.conn(), employee_id);
}

// The lookups and the insert share one transaction, so the pair is written against rows just found
// to exist. No audit call is made here for team changes.
Result<std::int64_t> assign_project_employee(db::Database& db, const models::ProjectEmployee& a) {
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        if (auto ref = db::require_rows(c, {{"projects", a.project_id, "Project"}, {"employees", a.employee_id, "Employee"}});
            !ref)
            return fail(ref.error());
        return repo::assign_project_employee(c, a);
    });
}

Status unassign_project_employee(db::Database& db, std::int64_t project_id, std::int64_t employee_id) {
    auto g = db::lock_connection(db);
    return repo::unassign_project_employee(g.conn(), project_id, employee_id);
}

}  // namespace qv::projects
