/*
 * Keeps leave in two places: ledger rows that record each change, and a current balance on the
 * employee row. The functions here do not tie the two together; inserting a ledger row leaves the
 * balance alone, and writing a balance adds no ledger row, so the caller does both. The row
 * readers take columns by position and so depend on the order of the SELECT that feeds them. The
 * accrual check looks at the ledger only, never at the balance.
 */
#include "repositories/payroll/pto_rows.hpp"

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// Fixed column names; the leave type only chooses between the two.
bool is_sick_leave(std::string_view leave_type) { return leave_type == "sick"; }

}  // namespace

// Positions follow the SELECT in list_pto_ledger_rows, where pay_run_id and note come last;
// reordering that list without this reader would mix up fields, for instance the two hour figures,
// without a type error.
DbResult<models::PtoLedgerEntry> read_pto_ledger_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::PtoLedgerEntry e;
    e.id = r.integer(0);
    e.entry_date = r.text(1);
    e.leave_type = r.text(2);
    e.kind = r.text(3);
    e.hours = r.real(4);
    e.balance_after = r.real(5);
    e.pay_run_id = r.opt_integer(6);
    e.note = r.opt_text(7);
    return r.finish(std::move(e));
}

DbResult<std::tuple<std::int64_t, std::string, double>> read_pto_run_total_row(const db::Stmt& st) {
    rows::RowReader r(st);
    std::tuple<std::int64_t, std::string, double> t;
    std::get<0>(t) = r.integer(0);
    std::get<1>(t) = r.text(1);
    std::get<2>(t) = r.real(2);
    return r.finish(std::move(t));
}

DbResult<std::tuple<std::int64_t, std::string, std::string, double>> read_pto_run_entry_row(const db::Stmt& st) {
    rows::RowReader r(st);
    std::tuple<std::int64_t, std::string, std::string, double> t;
    std::get<0>(t) = r.integer(0);
    std::get<1>(t) = r.text(1);
    std::get<2>(t) = r.text(2);
    std::get<3>(t) = r.real(3);
    return r.finish(std::move(t));
}

Result<double> read_pto_balance(db::Database& db, std::int64_t employee_id, std::string_view leave_type) {
    auto guard = db::lock_connection(db);
    // A column name cannot be a bound parameter, so the leave type picks one of two fixed
    // statements and its text never enters the SQL.
    const std::string_view sql = is_sick_leave(leave_type)
                                     ? "SELECT COALESCE(sick_balance, 0) FROM employees WHERE id = ?1"
                                     : "SELECT COALESCE(pto_balance, 0) FROM employees WHERE id = ?1";
    return rows::mapped(guard->query_row(sql, [](const db::Stmt& st) { return rows::read_real(st, 0); }, employee_id));
}

// Stores the balance as the new total, not as a change: to use 8 hours of 40, the caller passes
// 32.
Status write_pto_balance(db::Database& db, std::int64_t employee_id, std::string_view leave_type, double balance) {
    auto guard = db::lock_connection(db);
    const std::string_view sql = is_sick_leave(leave_type) ? "UPDATE employees SET sick_balance = ?1 WHERE id = ?2"
                                                           : "UPDATE employees SET pto_balance = ?1 WHERE id = ?2";
    return rows::written(guard->execute(sql, balance, employee_id));
}

Status insert_pto_row(db::Database& db, const PtoRow& row) {
    auto guard = db::lock_connection(db);
    return rows::written(guard->execute(
        "INSERT INTO pto_ledger (employee_id, pay_run_id, entry_date, leave_type, kind, hours, balance_after, note) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
        row.employee_id, row.pay_run_id, row.entry_date, row.leave_type, row.kind, row.hours, row.balance_after,
        row.note));
}

Result<std::vector<models::PtoLedgerEntry>> list_pto_ledger_rows(db::Database& db, std::int64_t employee_id) {
    auto guard = db::lock_connection(db);
    // The id breaks ties between entries of one date, so the later inserted of two same-day rows
    // comes first.
    return rows::mapped(guard->query_all(
        "SELECT id, entry_date, leave_type, kind, hours, balance_after, pay_run_id, note FROM pto_ledger "
        "WHERE employee_id = ?1 AND NOT (kind = 'reversal' AND hours = 0) ORDER BY entry_date DESC, id DESC",
        read_pto_ledger_row, employee_id));
}

// A prefix of "2024-03" finds an accrual dated 2024-03-15, and "2024" one from anywhere in that
// year. An accrual counts as reversed when a vacation reversal exists for the same run and
// employee, even one of 0 hours that the ledger list hides. An accrual without a run can't be
// matched this way, since NULL equals nothing in SQL, so it keeps counting.
Result<bool> vacation_accrual_exists(db::Database& db, std::optional<std::int64_t> employee_id,
                                     std::optional<std::string> prefix) {
    auto guard = db::lock_connection(db);
    // substr() rather than LIKE: the prefix is compared as plain text.
    auto r = guard->query_optional(
        "SELECT 1 FROM pto_ledger a WHERE a.employee_id = ?1 AND a.leave_type = 'vacation' AND a.kind = 'accrual' "
        "AND substr(a.entry_date, 1, length(?2)) = ?2 AND NOT EXISTS (SELECT 1 FROM pto_ledger r "
        "WHERE r.kind = 'reversal' AND r.pay_run_id = a.pay_run_id AND r.employee_id = a.employee_id "
        "AND r.leave_type = 'vacation') LIMIT 1",
        [](const db::Stmt& st) { return rows::read_integer(st, 0); }, employee_id, prefix);
    // A failed query has to leave as an error here; otherwise it would look like "no accrual yet".
    // After that only the presence of a row matters, not the 1 it holds.
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return r->has_value();
}

}  // namespace qv::repo
