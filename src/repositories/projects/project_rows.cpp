/*
 * Stores projects and the employees assigned to them, and reads them back with names and time
 * totals. The functions work on the caller's connection and take no lock themselves, so locking
 * and transactions are up to the caller. Queries are built from a shared head plus a tail of
 * conditions, and the row functions find columns by name through a ColumnLookup. A project with
 * recorded history cannot be deleted, and an assignment is switched off and on again instead of
 * removed.
 */
#include "repositories/projects/project_rows.hpp"

#include <string>
#include <utility>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "repositories/projects/time_rate.hpp"
#include "repositories/rows/built_query.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/column.hpp"
#include "repositories/rows/paging.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/sales/customer_name_sql.hpp"

namespace qv::repo {

namespace {

// The order is that of the reads in read_project_row, not of the table: cols[0] is the status
// because the status is read first. A name added, removed or moved here needs the same change
// there. The names themselves have to match the columns and aliases of project_query_head.
constexpr std::string_view kProjectRowNames[] = {
    "status",     "id",       "customer_id", "name",       "description",   "budget_hours",
    "budget_amount", "hourly_rate", "start_date", "end_date", "is_billable", "created_at",
    "updated_at", "customer_name", "total_hours", "total_amount", "service_id",
};

// Goes with read_project_employee_row in the same way; the last two names are aliases from
// kProjectAssignmentHead.
constexpr std::string_view kProjectEmployeeRowNames[] = {
    "id", "project_id", "employee_id", "hourly_rate", "is_active", "assigned_at", "employee_name", "project_name",
};

// The shared project query up to its WHERE: every project column, the
// customer's display name and the totals over the project's time entries.
std::string project_query_head() {
    // The time entries multiply a project's rows, so callers have to add GROUP BY p.id; without it
    // the SUMs would fold all projects into one row. WHERE 1=1 lets them append conditions that
    // start with AND.
    std::string sql = "SELECT p.*, ";
    sql += kCustomerDisplayNameSql;
    // Dividing by 60.0 keeps fractions: 90 minutes are 1.5 hours, where an integer 60 would give
    // 1. The amount is worked out entry by entry before summing, so entries with different rates
    // add up correctly. A project without entries has NULL totals, read as empty optionals.
    sql +=
        " as customer_name, SUM(t.duration_minutes) / 60.0 as total_hours, SUM(t.duration_minutes / 60.0 * ";
    sql += kTimeEntryRateSql;
    sql +=
        ") as total_amount FROM projects p LEFT JOIN customers c ON c.id = p.customer_id "
        "LEFT JOIN time_entries t ON t.project_id = p.id WHERE 1=1";
    return sql;
}

// Stops before WHERE and ends in a space, so the tail brings its own WHERE and ORDER BY.
constexpr std::string_view kProjectAssignmentHead =
    "SELECT pe.*, e.first_name || ' ' || e.last_name as employee_name, p.name as project_name "
    "FROM project_employees pe JOIN employees e ON e.id = pe.employee_id JOIN projects p ON p.id = pe.project_id ";

// `text` as a LIKE pattern that matches it anywhere, with %, _ and the
// escape character itself taken literally (ESCAPE '\').
std::string project_search_pattern(std::string_view text) {
    std::string p = "%";
    for (char ch : text) {
        // "50%" becomes "%50\%%": the outer signs match any text around it, the escaped one a real
        // percent sign. An empty text gives "%%", which matches any name.
        if (ch == '%' || ch == '_' || ch == '\\') p += '\\';
        p += ch;
    }
    p += '%';
    return p;
}

Result<std::vector<models::ProjectEmployee>> project_assignments(db::Connection& conn, std::string_view tail,
                                                                 std::int64_t id) {
    std::string sql(kProjectAssignmentHead);
    sql += tail;
    rows::ColumnLookup cols(kProjectEmployeeRowNames);
    // The id is the only bound value, so `tail` has to refer to it as ?1. The lambda holds `cols`
    // by reference, which is fine as the query finishes before this function returns.
    return rows::mapped(
        conn.query_all(sql, [&](db::Stmt& st) { return read_project_employee_row(st, cols); }, id));
}

// A write's outcome; a failure on a missing row is worded.
Status project_write(DbResult<std::int64_t> r) {
    if (!r) return fail(db::write_refusal(r.error()));
    return {};
}

// SQLITE_CONSTRAINT_FOREIGNKEY.
bool is_foreign_key_failure(const DbError& e) { return e.code == 787; }

}  // namespace

models::ProjectStatus parse_project_status(std::string_view stored) {
    using S = models::ProjectStatus;
    if (stored == "completed") return S::Completed;
    if (stored == "on_hold") return S::OnHold;
    if (stored == "cancelled") return S::Cancelled;
    // Any other stored word reads as active, and update_project_row would then write it back as
    // "active".
    return S::Active;
}

std::string_view project_status_word(models::ProjectStatus status) {
    using S = models::ProjectStatus;
    switch (status) {
        case S::Completed: return "completed";
        case S::OnHold: return "on_hold";
        case S::Cancelled: return "cancelled";
        case S::Active: break;
    }
    return "active";
}

DbResult<models::Project> read_project_row(const db::Stmt& st, rows::ColumnLookup& cols) {
    // Has to come before the first cols[...], as it ties the names to the columns of this
    // statement.
    cols.resolve(st);
    rows::RowReader r(st);
    models::Project p;
    // `i` walks through kProjectRowNames one name per read, so the lines below cannot be reordered
    // on their own: a swap would put values into the wrong fields.
    std::size_t i = 0;
    p.status = parse_project_status(r.text(cols[i++]));
    p.id = r.integer(cols[i++]);
    p.customer_id = r.opt_integer(cols[i++]);
    p.name = r.text(cols[i++]);
    p.description = r.opt_text(cols[i++]);
    p.budget_hours = r.opt_real(cols[i++]);
    p.budget_amount = r.opt_real(cols[i++]);
    p.hourly_rate = r.opt_real(cols[i++]);
    p.start_date = r.opt_text(cols[i++]);
    p.end_date = r.opt_text(cols[i++]);
    p.is_billable = r.int32_is_one(cols[i++]);
    p.created_at = r.opt_text(cols[i++]);
    p.updated_at = r.opt_text(cols[i++]);
    p.customer_name = r.opt_text(cols[i++]);
    p.total_hours = r.opt_real(cols[i++]);
    p.total_amount = r.opt_real(cols[i++]);
    p.service_id = r.lenient_opt_integer(cols[i++]);
    return r.finish(std::move(p));
}

DbResult<models::ProjectEmployee> read_project_employee_row(const db::Stmt& st, rows::ColumnLookup& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    models::ProjectEmployee a;
    // The same walk, through kProjectEmployeeRowNames.
    std::size_t i = 0;
    a.id = r.integer(cols[i++]);
    a.project_id = r.integer(cols[i++]);
    a.employee_id = r.integer(cols[i++]);
    a.hourly_rate = r.opt_real(cols[i++]);
    a.is_active = r.int32_is_one(cols[i++]);
    a.assigned_at = r.opt_text(cols[i++]);
    a.employee_name = r.opt_text(cols[i++]);
    a.project_name = r.opt_text(cols[i++]);
    return r.finish(std::move(a));
}

Result<std::vector<models::Project>> list_projects(db::Connection& conn, const models::ProjectFilter& filter) {
    rows::BuiltQuery q(project_query_head());
    if (filter.customer_id) q.add(" AND p.customer_id = ?", *filter.customer_id);
    if (filter.status) q.add(" AND p.status = ?", *filter.status);
    if (filter.search) {
        // The pattern is bound once and its number used for both name and description. A NULL
        // description does not match, but the name still can.
        const std::string n = std::to_string(q.bind_next(project_search_pattern(*filter.search)));
        q.append(" AND (p.name LIKE ?" + n + " ESCAPE '\\' OR p.description LIKE ?" + n + " ESCAPE '\\')");
    }
    // Grouping has to follow the last filter, and paging the ORDER BY, for the SQL to be valid.
    q.append(" GROUP BY p.id ORDER BY p.name");
    q.append(rows::pagination_clause(std::optional<std::int64_t>(filter.page),
                                     std::optional<std::int64_t>(filter.per_page)));
    rows::ColumnLookup cols(kProjectRowNames);
    return rows::mapped(q.query_all(conn, rows::with_row_version([&](db::Stmt& st) { return read_project_row(st, cols); })));
}

Result<models::Project> load_project(db::Connection& conn, std::int64_t id) {
    rows::ColumnLookup cols(kProjectRowNames);
    // GROUP BY also matters for a missing id: without it the SUMs would return one row of NULLs
    // instead of none.
    auto row = conn.query_optional(project_query_head() + " AND p.id = ?1 GROUP BY p.id",
                                   rows::with_row_version([&](db::Stmt& st) { return read_project_row(st, cols); }), id);
    if (!row || !*row) return fail(AppError::not_found("Project " + std::to_string(id) + " not found"));
    // The outer dereference opens the query result, the inner one the optional row.
    return std::move(**row);
}

Result<std::int64_t> insert_project(db::Connection& conn, const models::Project& p) {
    // The id of `p` is not used; SQLite assigns one, returned below.
    auto r = conn.execute(
        "INSERT INTO projects (customer_id, name, description, status, budget_hours, budget_amount, hourly_rate, "
        "start_date, end_date, is_billable, service_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
        p.customer_id, p.name, p.description, project_status_word(p.status), p.budget_hours, p.budget_amount,
        p.hourly_rate, p.start_date, p.end_date, p.is_billable ? 1 : 0, p.service_id);
    if (!r) return fail(db::write_refusal(r.error()));
    return conn.last_insert_rowid();
}

Status update_project_row(db::Connection& conn, const models::Project& p) {
    if (!p.id) return fail(AppError::validation("Project ID required"));
    // The values keep the insert's order, with the id last as ?12. An id without a row changes
    // nothing and still succeeds, since project_write looks only at the error.
    return project_write(conn.execute(
        "UPDATE projects SET customer_id = ?1, name = ?2, description = ?3, status = ?4, budget_hours = ?5, "
        "budget_amount = ?6, hourly_rate = ?7, start_date = ?8, end_date = ?9, is_billable = ?10, "
        "service_id = ?11, updated_at = datetime('now') WHERE id = ?12",
        p.customer_id, p.name, p.description, project_status_word(p.status), p.budget_hours, p.budget_amount,
        p.hourly_rate, p.start_date, p.end_date, p.is_billable ? 1 : 0, p.service_id, *p.id));
}

Status delete_project_row(db::Connection& conn, std::int64_t id) {
    // Adds the rows of five tables that name the project: two time entries and one bill give 3,
    // and the delete is refused. Assignments are not counted, so they alone do not stop it at this
    // step.
    auto history = conn.query_row(
        "SELECT (SELECT COUNT(*) FROM time_entries WHERE project_id = ?1) + "
        "(SELECT COUNT(*) FROM mileage_entries WHERE project_id = ?1) + "
        "(SELECT COUNT(*) FROM payroll_wage_allocations WHERE project_id = ?1) + "
        "(SELECT COUNT(*) FROM bills WHERE project_id = ?1) + "
        "(SELECT COUNT(*) FROM active_timers WHERE project_id = ?1)",
        [](const db::Stmt& st) { return rows::read_integer(st, 0); }, id);
    if (!history) return fail(AppError::from_sqlite(history.error()));
    if (*history > 0) return fail(AppError::validation(std::string(kProjectHistoryMessage)));
    auto removed = conn.execute("DELETE FROM projects WHERE id = ?1", id);
    // Catches references the count above does not cover. It has to come before rows::written,
    // which would report the plain database error instead of this message.
    if (!removed && is_foreign_key_failure(removed.error()))
        return fail(AppError::validation(std::string(kProjectInUseMessage)));
    return rows::written(std::move(removed));
}

Result<std::vector<models::ProjectEmployee>> list_project_employees(db::Connection& conn, std::int64_t project_id) {
    return project_assignments(conn, "WHERE pe.project_id = ?1 AND pe.is_active = 1 ORDER BY e.first_name, e.last_name",
                               project_id);
}

Result<std::vector<models::ProjectEmployee>> list_employee_projects(db::Connection& conn, std::int64_t employee_id) {
    // Unlike list_project_employees, this also asks for an active project, so an assignment to a
    // completed one is left out though it is still active itself.
    return project_assignments(
        conn, "WHERE pe.employee_id = ?1 AND pe.is_active = 1 AND p.status = 'active' ORDER BY p.name", employee_id);
}

Result<std::int64_t> assign_project_employee(db::Connection& conn, const models::ProjectEmployee& a) {
    // Assigning again after an unassign revives the old row with its id. The rate is replaced too,
    // so leaving it empty clears the earlier one.
    auto up = conn.execute(
        "INSERT INTO project_employees (project_id, employee_id, hourly_rate, is_active) VALUES (?1, ?2, ?3, 1) "
        "ON CONFLICT(project_id, employee_id) DO UPDATE SET hourly_rate = ?3, is_active = 1",
        a.project_id, a.employee_id, a.hourly_rate);
    if (!up) return fail(db::write_refusal(up.error()));
    // As the upsert may have updated instead of inserted, the id is looked up by its key pair.
    return rows::mapped(conn.query_row("SELECT id FROM project_employees WHERE project_id = ?1 AND employee_id = ?2",
                                       [](const db::Stmt& st) { return rows::read_integer(st, 0); }, a.project_id,
                                       a.employee_id));
}

Status unassign_project_employee(db::Connection& conn, std::int64_t project_id, std::int64_t employee_id) {
    // The row stays with is_active 0, which hides it from both lists and lets
    // assign_project_employee bring it back.
    return rows::written(conn.execute(
        "UPDATE project_employees SET is_active = 0 WHERE project_id = ?1 AND employee_id = ?2", project_id,
        employee_id));
}

}  // namespace qv::repo
