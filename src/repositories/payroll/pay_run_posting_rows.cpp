/*
 * Prepares a pay run for posting and records the outcome: it stamps classes on paychecks,
 * completes their wage splits, and sets the posting version and the journal entry link. Other
 * functions read back splits, classes and employer local taxes, or maintain one paycheck's splits
 * and the hidden columns. Functions that run several statements stop at the first failure and
 * don't undo the earlier ones, so a caller that needs all or nothing must hold a transaction
 * around them.
 */
#include "repositories/payroll/pay_run_posting_rows.hpp"

#include <cmath>

#include "db/connection.hpp"
#include "repositories/payroll/pay_run_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "util/money.hpp"

namespace qv::repo {

// Overwrites the class of every paycheck in the run with the employee's class at this moment, NULL
// included, so a second call picks up class changes made since the first.
Status stamp_pay_run_classes(db::Database& db, std::int64_t pay_run_id) {
    auto guard = db::lock_connection(db);
    return rows::written(guard->execute(
        "UPDATE payroll_items SET class_id = "
        "(SELECT class_id FROM employees e WHERE e.id = payroll_items.employee_id)\n"
        "WHERE pay_run_id = ?1",
        pay_run_id));
}

// Leaves updated_at alone, unlike link_pay_run_entry.
Status set_pay_run_posting_version(db::Database& db, std::int64_t pay_run_id, std::int64_t version) {
    auto guard = db::lock_connection(db);
    return rows::written(guard->execute("UPDATE pay_runs SET posting_version = ?1 WHERE id = ?2", version, pay_run_id));
}

// Works in two steps: stored splits without an account get the employee's wage account, then
// paychecks without any split get one. Afterwards every paycheck whose employee row exists has at
// least one split, but the account stays NULL where the employee has no wage account.
Status complete_pay_run_splits(db::Database& db, std::int64_t pay_run_id) {
    auto guard = db::lock_connection(db);
    // Only NULL accounts are touched, so an account chosen for a split survives.
    if (auto s = rows::written(guard->execute(
            "UPDATE payroll_item_splits SET account_id = (SELECT e.wage_account_id FROM payroll_items i "
            "JOIN employees e ON e.id = i.employee_id WHERE i.id = payroll_item_splits.payroll_item_id) "
            "WHERE account_id IS NULL AND payroll_item_id IN (SELECT id FROM payroll_items WHERE pay_run_id = ?1)",
            pay_run_id));
        !s)
        return s;
    // The default split carries all hours of the paycheck; COALESCE keeps one NULL from voiding
    // the sum, so 40 regular, 5 overtime and NULL sick hours give 45. NOT EXISTS lets the function
    // run again without adding a second default split.
    return rows::written(guard->execute(
        "INSERT INTO payroll_item_splits (payroll_item_id, class_id, account_id, hours, sort_order) "
        "SELECT i.id, e.class_id, e.wage_account_id, COALESCE(i.regular_hours, 0) + COALESCE(i.overtime_hours, 0) + "
        "COALESCE(i.double_time_hours, 0) + COALESCE(i.vacation_hours, 0) + COALESCE(i.sick_hours, 0), 0 "
        "FROM payroll_items i JOIN employees e ON e.id = i.employee_id WHERE i.pay_run_id = ?1 "
        "AND NOT EXISTS (SELECT 1 FROM payroll_item_splits s WHERE s.payroll_item_id = i.id)",
        pay_run_id));
}

Status link_pay_run_entry(db::Database& db, std::int64_t pay_run_id, std::int64_t journal_entry_id) {
    auto guard = db::lock_connection(db);
    return rows::written(guard->execute(
        "UPDATE pay_runs SET journal_entry_id = ?1, updated_at = datetime('now') WHERE id = ?2", journal_entry_id,
        pay_run_id));
}

// Match the result by id, not by position: rows come in no promised order, an unknown id has no
// row, and a repeated id still gives one. An employee without a class is present with an empty
// second value.
Result<std::vector<std::pair<std::int64_t, std::optional<std::int64_t>>>> employee_classes(
    db::Database& db, const std::vector<std::int64_t>& employee_ids) {
    using Row = std::pair<std::int64_t, std::optional<std::int64_t>>;
    // Without ids there is nothing to look up, so this returns before the lock is taken.
    if (employee_ids.empty()) return std::vector<Row>{};
    // The ids are written into the text because their number varies from call to call; as 64-bit
    // integers they can add only digits and a minus sign. {3, 7} ends as "IN (3,7)".
    std::string sql = "SELECT id, class_id FROM employees WHERE id IN (";
    for (std::size_t i = 0; i < employee_ids.size(); ++i) {
        if (i) sql += ',';
        sql += std::to_string(employee_ids[i]);
    }
    sql += ')';
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_all(sql, [](const db::Stmt& st) -> DbResult<Row> {
        rows::RowReader r(st);
        Row row{r.integer(0), r.opt_integer(1)};
        return r.finish(row);
    }));
}

// One pair per split, so a paycheck with three splits appears three times. The ordering keeps
// those rows together and in their stored sequence, which lets a caller group them in one pass.
Result<std::vector<std::pair<std::int64_t, models::PayrollItemSplit>>> pay_run_split_rows(db::Database& db,
                                                                                          std::int64_t pay_run_id) {
    using Row = std::pair<std::int64_t, models::PayrollItemSplit>;
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_all(
        "SELECT s.payroll_item_id, s.class_id, s.account_id, s.hours FROM payroll_item_splits s "
        "JOIN payroll_items i ON i.id = s.payroll_item_id WHERE i.pay_run_id = ?1 "
        "ORDER BY s.payroll_item_id, s.sort_order, s.id",
        [](const db::Stmt& st) -> DbResult<Row> {
            rows::RowReader r(st);
            // Braced values are evaluated left to right and fill the split as class, account,
            // hours, matching the SELECT list.
            Row row{r.integer(0), models::PayrollItemSplit{r.opt_integer(1), r.opt_integer(2), r.real(3)}};
            return r.finish(row);
        },
        pay_run_id));
}

// Sums over all of an employee's paychecks in the run. The inner join means an employee without
// employer-paid local tax has no row at all, so callers must treat a missing employee as zero;
// COALESCE covers only the case where every matching amount is NULL.
Result<std::vector<std::pair<std::int64_t, double>>> pay_run_employer_local_taxes(db::Database& db,
                                                                                  std::int64_t pay_run_id) {
    using Row = std::pair<std::int64_t, double>;
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_all(
        "SELECT i.employee_id, COALESCE(SUM(lt.tax_amount), 0) AS tax FROM payroll_local_taxes lt "
        "JOIN payroll_items i ON i.id = lt.payroll_item_id WHERE i.pay_run_id = ?1 AND lt.is_employer_paid = 1 "
        "GROUP BY i.employee_id",
        [](const db::Stmt& st) -> DbResult<Row> {
            rows::RowReader r(st);
            Row row{r.integer(0), r.real(1)};
            return r.finish(row);
        },
        pay_run_id));
}

// Uses the same sequence within a paycheck as pay_run_split_rows, so both show its splits in the
// same order.
Result<std::vector<models::PayrollItemSplit>> list_item_split_rows(db::Database& db, std::int64_t payroll_item_id) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_all(
        "SELECT class_id, account_id, hours FROM payroll_item_splits WHERE payroll_item_id = ?1 "
        "ORDER BY sort_order, id",
        read_item_split_rows, payroll_item_id));
}

// The old splits go first, so `splits` must be the full set. An empty list leaves the paycheck
// without splits, and complete_pay_run_splits would then give it a default one.
Status replace_item_split_rows(db::Database& db, std::int64_t payroll_item_id,
                               const std::vector<models::PayrollItemSplit>& splits) {
    auto guard = db::lock_connection(db);
    if (auto s = rows::written(
            guard->execute("DELETE FROM payroll_item_splits WHERE payroll_item_id = ?1", payroll_item_id));
        !s)
        return s;
    // The position in the list becomes the sort order (0, 1, 2 for three splits), which is what
    // makes the readers return them in the order given.
    std::int64_t order = 0;
    for (const auto& split : splits) {
        // Hours are stored after round_cents, so a value read back can differ slightly from the
        // one passed in. An absent account is stored as NULL, which complete_pay_run_splits later
        // fills.
        if (auto s = rows::written(guard->execute(
                "INSERT INTO payroll_item_splits (payroll_item_id, class_id, account_id, hours, sort_order) "
                "VALUES (?1, ?2, ?3, ?4, ?5)",
                payroll_item_id, split.class_id, split.account_id, round_cents(split.hours), order++));
            !s)
            return s;
    }
    return {};
}

// Only the presence of a row counts, not the value selected. A database failure comes back as an
// error, so false means the class isn't there.
Result<bool> class_exists(db::Database& db, std::int64_t class_id) {
    auto guard = db::lock_connection(db);
    auto r = guard->query_optional("SELECT 1 FROM classes WHERE id = ?1",
                                   [](const db::Stmt& st) { return rows::read_integer(st, 0); }, class_id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return r->has_value();
}

Result<bool> account_exists(db::Database& db, std::int64_t account_id) {
    auto guard = db::lock_connection(db);
    auto r = guard->query_optional("SELECT 1 FROM accounts WHERE id = ?1",
                                   [](const db::Stmt& st) { return rows::read_integer(st, 0); }, account_id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return r->has_value();
}

// The inner join finds a row only when both the paycheck and its pay run exist; if either is
// missing the result is an empty optional, not an error.
Result<std::optional<std::string>> item_pay_run_status(db::Database& db, std::int64_t payroll_item_id) {
    auto guard = db::lock_connection(db);
    auto r = guard->query_optional(
        "SELECT r.status FROM payroll_items i JOIN pay_runs r ON r.id = i.pay_run_id WHERE i.id = ?1",
        [](const db::Stmt& st) { return rows::read_opt_text(st, 0); }, payroll_item_id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    if (!*r) return std::optional<std::string>{};
    return std::optional<std::string>(r->value_or(std::string("draft")));
}

// Sorted by key, so the result doesn't depend on the order in which the keys were saved.
Result<std::vector<std::string>> hidden_pay_run_column_rows(db::Database& db) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_all("SELECT column_key FROM pay_run_hidden_columns ORDER BY column_key",
                                         [](const db::Stmt& st) { return rows::read_text(st, 0); }));
}

// `keys` is the complete new set: columns not in it become visible again, and an empty list clears
// the table.
Status replace_hidden_pay_run_columns(db::Database& db, const std::vector<std::string>& keys) {
    auto guard = db::lock_connection(db);
    if (auto s = rows::written(guard->execute("DELETE FROM pay_run_hidden_columns")); !s) return s;
    // OR IGNORE skips a key that would break a uniqueness constraint, so a repeated key doesn't
    // stop the loop.
    for (const auto& key : keys)
        if (auto s = rows::written(
                guard->execute("INSERT OR IGNORE INTO pay_run_hidden_columns (column_key) VALUES (?1)", key));
            !s)
            return s;
    return {};
}

}  // namespace qv::repo
