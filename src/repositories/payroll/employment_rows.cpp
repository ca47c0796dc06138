/*
 * Reads and writes what an employee's leaving, return and new-hire reporting need, with one SQL
 * statement per function. Reads pass a row reader to the connection and come back through
 * rows::mapped. Writes end in rows::written when the caller needs only success or failure, and in
 * rows::mapped when it needs the row count. The two readers at the top take columns by position,
 * so a SELECT list and its reader have to change together.
 */
#include "repositories/payroll/employment_rows.hpp"

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// Positions 0 to 8 follow the SELECT list of query_new_hire_report. The single reads hand back
// plain values, so a column that can't be read is reported through finish.
DbResult<models::NewHireReportRow> read_new_hire_report_line(const db::Stmt& st) {
    rows::RowReader r(st);
    models::NewHireReportRow row;
    row.employee_id = r.integer(0);
    row.name = r.text(1);
    row.hire_date = r.text(2);
    // SQLite's date() gives NULL for a hire date it can't parse; the row then carries an empty due
    // date instead of failing the report.
    row.due_date = r.opt_text(3).value_or("");
    row.state = r.opt_text(4);
    row.work_state = r.opt_text(5);
    row.address = r.text(6);
    row.ssn_last_four = r.opt_text(7);
    row.reported_on = r.opt_text(8);
    return r.finish(std::move(row));
}

DbResult<TrackedDayMinutes> read_tracked_day_minutes(const db::Stmt& st) {
    rows::RowReader r(st);
    TrackedDayMinutes d;
    d.entry_date = r.text(0);
    d.minutes = r.real(1);
    return r.finish(std::move(d));
}

}  // namespace

// MAX without GROUP BY yields exactly one row even when no run matches, which is why query_row
// fits here; "no such run" arrives as a NULL in that row and becomes an empty optional.
Result<std::optional<std::string>> latest_paid_regular_period_end(db::Database& db, std::int64_t employee_id) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_row(
        "SELECT MAX(pr.pay_period_end) FROM pay_runs pr WHERE pr.status = 'processed' "
        "AND COALESCE(pr.run_type, 'regular') = 'regular' "
        "AND EXISTS (SELECT 1 FROM payroll_items pi WHERE pi.pay_run_id = pr.id AND pi.employee_id = ?1)",
        [](const db::Stmt& st) { return rows::read_opt_text(st, 0); }, employee_id));
}

// Days without entries produce no row, and no order is promised. Because the bounds are text, an
// entry_date of "2024-03-31T08:00" sorts after a last_day of "2024-03-31" and is left out.
Result<std::vector<TrackedDayMinutes>> tracked_minutes_by_day(db::Database& db, std::int64_t employee_id,
                                                              std::string_view first_day, std::string_view last_day) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_all(
        "SELECT entry_date, SUM(duration_minutes) FROM time_entries WHERE employee_id = ?1 AND entry_date >= ?2 "
        "AND entry_date <= ?3 GROUP BY entry_date",
        read_tracked_day_minutes, employee_id, first_day, last_day));
}

Status mark_employee_terminated(db::Database& db, std::int64_t employee_id, std::string_view termination_date) {
    auto guard = db::lock_connection(db);
    return rows::written(guard->execute(
        "UPDATE employees SET termination_date = ?1, is_active = 0, updated_at = datetime('now') WHERE id = ?2",
        termination_date, employee_id));
}

// Hands back the count so that the caller can tell an unknown id (0) from a rehire;
// mark_employee_terminated reports only whether the statement ran.
Result<std::int64_t> mark_employee_rehired(db::Database& db, std::int64_t employee_id, std::string_view hire_date) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->execute(
        "UPDATE employees SET termination_date = NULL, is_active = 1, hire_date = ?1, updated_at = datetime('now') "
        "WHERE id = ?2",
        hire_date, employee_id));
}

Status mark_employee_inactive(db::Database& db, std::int64_t employee_id) {
    auto guard = db::lock_connection(db);
    return rows::written(
        guard->execute("UPDATE employees SET is_active = 0, updated_at = datetime('now') WHERE id = ?1", employee_id));
}

// The LEFT JOIN keeps employees without a mark, whose reported_on is then absent. Each address
// part is wrapped in COALESCE because || with a NULL makes the whole text NULL. TRIM strips only
// the outer blanks, so an employee with no address parts at all gets ", ,", not an empty text. The
// due date is counted from the hire date: 2024-03-01 gives 2024-03-21.
Result<std::vector<models::NewHireReportRow>> query_new_hire_report(db::Database& db, std::string_view start_date,
                                                                    std::string_view end_date) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_all(
        "SELECT e.id, e.first_name || ' ' || e.last_name, e.hire_date, date(e.hire_date, '+20 days'), e.state, "
        "e.work_state, TRIM(COALESCE(e.address_line1, '') || ' ' || COALESCE(e.address_line2, '') || ', ' || "
        "COALESCE(e.city, '') || ', ' || COALESCE(e.state, '') || ' ' || COALESCE(e.postal_code, '')), "
        "e.ssn_last_four, nh.reported_on FROM employees e "
        "LEFT JOIN new_hire_reports nh ON nh.employee_id = e.id "
        "WHERE e.hire_date IS NOT NULL AND e.hire_date >= ?1 AND e.hire_date <= ?2 "
        "ORDER BY e.hire_date, e.last_name",
        read_new_hire_report_line, start_date, end_date));
}

// ON CONFLICT(employee_id) relies on a unique constraint on that column, which also keeps the
// report's join at one row per employee. Marking again overwrites the earlier date.
Status upsert_new_hire_mark(db::Database& db, std::int64_t employee_id, std::string_view reported_on) {
    auto guard = db::lock_connection(db);
    return rows::written(guard->execute(
        "INSERT INTO new_hire_reports (employee_id, reported_on) VALUES (?1, ?2) "
        "ON CONFLICT(employee_id) DO UPDATE SET reported_on = ?2",
        employee_id, reported_on));
}

Status delete_new_hire_mark(db::Database& db, std::int64_t employee_id) {
    auto guard = db::lock_connection(db);
    return rows::written(guard->execute("DELETE FROM new_hire_reports WHERE employee_id = ?1", employee_id));
}

}  // namespace qv::repo
