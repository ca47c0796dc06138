/*
 * Stores workers' compensation classes and the class assigned to each employee, and groups
 * processed payroll by that class. Classes and assignments are in separate tables, with at most
 * one assignment per employee. The payroll grouping joins through the assignment as it stands when
 * the query runs, so moving an employee to another class also moves the pay of past periods.
 */
#include "repositories/payroll/workers_comp_rows.hpp"

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "repositories/payroll_tax/payroll_tax_setting_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// Class id, code and description are optional because the group of employees without a class has
// NULL in all three. Its rate arrives as 0 from the query, so it can be read as a plain number.
DbResult<WorkersCompPayrollGroup> read_workers_comp_group(const db::Stmt& st) {
    rows::RowReader r(st);
    WorkersCompPayrollGroup g;
    g.class_id = r.opt_integer(0);
    g.code = r.opt_text(1);
    g.description = r.opt_text(2);
    g.rate_per_100 = r.real(3);
    g.employee_count = r.integer(4);
    g.gross = r.real(5);
    g.overtime_premium = r.real(6);
    g.tips = r.real(7);
    return r.finish(std::move(g));
}

}  // namespace

// Returns inactive classes as well; is_active is among the columns, so a caller can filter.
Result<std::vector<models::WorkersCompClass>> list_workers_comp_class_rows(db::Database& db) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_all(
        "SELECT id, code, description, state, rate_per_100, is_active FROM workers_comp_classes ORDER BY code",
        read_workers_comp_class_rows));
}

Result<std::int64_t> insert_workers_comp_class_row(db::Database& db, const models::WorkersCompClass& c) {
    auto guard = db::lock_connection(db);
    auto r = guard->execute(
        "INSERT INTO workers_comp_classes (code, description, state, rate_per_100, is_active) "
        "VALUES (?1, ?2, ?3, ?4, ?5)",
        c.code, c.description, c.state, c.rate_per_100, c.is_active);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    // Read while the guard is still held. The value belongs to the connection, so another insert
    // on it after the lock was released could replace the id.
    return guard->last_insert_rowid();
}

Status update_workers_comp_class_row(db::Database& db, std::int64_t id, const models::WorkersCompClass& c) {
    auto guard = db::lock_connection(db);
    return rows::written(guard->execute(
        "UPDATE workers_comp_classes SET code = ?1, description = ?2, state = ?3, rate_per_100 = ?4, "
        "is_active = ?5 WHERE id = ?6",
        c.code, c.description, c.state, c.rate_per_100, c.is_active, id));
}

Status delete_workers_comp_class_row(db::Database& db, std::int64_t id) {
    auto guard = db::lock_connection(db);
    return db::delete_row(guard.conn(), "workers_comp_classes", id, "Workers' comp class");
}

// The table holds one row per employee, so counting rows counts employees.
Result<std::int64_t> count_workers_comp_class_employees(db::Database& db, std::int64_t class_id) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_row("SELECT COUNT(*) FROM employee_workers_comp WHERE class_id = ?1",
                                         [](const db::Stmt& st) { return rows::read_integer(st, 0); }, class_id));
}

// An employee without an assignment gives an empty optional, not an error.
Result<std::optional<std::int64_t>> employee_workers_comp_class_row(db::Database& db, std::int64_t employee_id) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_optional("SELECT class_id FROM employee_workers_comp WHERE employee_id = ?1",
                                              [](const db::Stmt& st) { return rows::read_integer(st, 0); },
                                              employee_id));
}

// Assigns or reassigns in one statement. The conflict clause relies on employee_id being unique in
// the table, and the same uniqueness keeps the join in workers_comp_payroll_groups from counting a
// paycheck twice.
Status upsert_employee_workers_comp_row(db::Database& db, std::int64_t employee_id, std::int64_t class_id) {
    auto guard = db::lock_connection(db);
    return rows::written(guard->execute(
        "INSERT INTO employee_workers_comp (employee_id, class_id) VALUES (?1, ?2) "
        "ON CONFLICT(employee_id) DO UPDATE SET class_id = ?2",
        employee_id, class_id));
}

// Removes the assignment only. The employee's pay then falls into the group without a class.
Status delete_employee_workers_comp_row(db::Database& db, std::int64_t employee_id) {
    auto guard = db::lock_connection(db);
    return rows::written(guard->execute("DELETE FROM employee_workers_comp WHERE employee_id = ?1", employee_id));
}

Result<std::vector<WorkersCompPayrollGroup>> workers_comp_payroll_groups(db::Database& db,
                                                                         std::string_view start_date,
                                                                         std::string_view end_date) {
    auto guard = db::lock_connection(db);
    // Straight time is pay / multiplier; a multiplier unset or not above 1
    // counts as 1.5 for overtime and 2.0 for double time.
    return rows::mapped(guard->query_all(
        "SELECT c.id, c.code, c.description, COALESCE(c.rate_per_100, 0), COUNT(DISTINCT pi.employee_id), "
        "COALESCE(SUM(pi.gross_pay), 0), "
        "COALESCE(SUM(pi.overtime_pay * (1.0 - 1.0 / CASE WHEN COALESCE(e.overtime_multiplier, 0) > 1 "
        "THEN e.overtime_multiplier ELSE 1.5 END) + pi.double_time_pay * (1.0 - 1.0 / CASE WHEN "
        "COALESCE(e.double_time_multiplier, 0) > 1 THEN e.double_time_multiplier ELSE 2.0 END)), 0), "
        "COALESCE(SUM(pi.tips + pi.cash_tips), 0) "
        "FROM payroll_items pi JOIN pay_runs pr ON pr.id = pi.pay_run_id JOIN employees e ON e.id = pi.employee_id "
        "LEFT JOIN employee_workers_comp ew ON ew.employee_id = pi.employee_id "
        "LEFT JOIN workers_comp_classes c ON c.id = ew.class_id "
        "WHERE pr.status = 'processed' AND pr.pay_date >= ?1 AND pr.pay_date <= ?2 "
        "GROUP BY c.id ORDER BY c.code IS NULL, c.code",
        read_workers_comp_group, start_date, end_date));
}

}  // namespace qv::repo
