/*
 * Stores an employee together with the rows that depend on it, and deletes one that has no
 * history. insert_employee and save_employee_changes do the plain record; the two functions with
 * identifiers wrap them, taking the sensitive fields out and sealing them before a transaction
 * opens, then writing record and sealed values inside one. A leave balance lives both in the
 * employee row and in the time-off ledger, so each change made on the form also adds a ledger row
 * for the difference.
 */
#include "services/payroll/payroll_service.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "repositories/payroll/employee_rows.hpp"
#include "repositories/payroll/pto_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/payroll/employee_checks.hpp"
#include "services/payroll/employee_identifiers.hpp"
#include "services/payroll/state_certificate_fields.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"

namespace qv::payroll {

namespace {

// One employee-form row of the time-off ledger (no pay run).
Status insert_form_pto_row(db::Database& db, std::int64_t id, const std::string& today, const char* leave_type,
                           double hours, double balance_after, const char* note) {
    // `hours` is the signed change and `balance_after` the balance it leads to. Without a run id
    // and with the kind "adjustment", the row stays out of the sums reverse_run_pto takes for a
    // run.
    return repo::insert_pto_row(db, repo::PtoRow{id, std::nullopt, today, leave_type, "adjustment", hours,
                                                 balance_after, std::string(note)});
}

// The balances as they stood before a save.
struct StoredLeaveBalances {
    double vacation = 0.0;
    double sick = 0.0;
};

// An empty optional means that the employee has no row. A NULL balance reads as 0, so the first
// value entered counts as a change from zero.
Result<std::optional<StoredLeaveBalances>> read_stored_balances(db::Database& db, std::int64_t id) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_optional(
        "SELECT COALESCE(pto_balance, 0), COALESCE(sick_balance, 0) FROM employees WHERE id = ?1",
        [](const db::Stmt& st) -> DbResult<StoredLeaveBalances> {
            rows::RowReader r(st);
            StoredLeaveBalances b{r.real(0), r.real(1)};
            return r.finish(b);
        },
        id));
}

std::string employee_error_text(const AppError& e) { return format_app_error(e); }

}  // namespace

std::vector<models::EmployeePayLine> kept_pay_lines(const models::Employee& e) {
    std::vector<models::EmployeePayLine> kept;
    for (const models::EmployeePayLine& l : e.pay_lines) {
        if (!l.class_id && !l.account_id) continue;
        // For an employee with class 3 and wage account 50, the lines (3, none) and (3, 50) add
        // nothing and are dropped, while (3, 51) and (4, none) stay.
        if (l.class_id == e.class_id && (!l.account_id || l.account_id == e.wage_account_id)) continue;
        if (std::find(kept.begin(), kept.end(), l) != kept.end()) continue;
        kept.push_back(l);
    }
    return kept;
}

Status save_wage_account_and_pay_lines(db::Database& db, std::int64_t employee_id, const models::Employee& e) {
    return repo::replace_wage_account_and_pay_lines(db, employee_id, e.wage_account_id, kept_pay_lines(e));
}

Result<std::int64_t> insert_employee(db::Database& db, const models::Employee& e) {
    // Needs only the record, so a bad certificate value is refused before a transaction is opened.
    if (auto v = validate_state_certificate_fields(e); !v) return fail(v.error());
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        // A new employee has no id yet, hence the empty optional where save_employee_changes
        // passes one.
        if (auto v = check_employee_record(c, e, std::nullopt); !v) return fail(v.error());
        auto id = repo::insert_employee_row(db, e);
        if (!id) return id;
        if (auto s = save_state_withholding_fields(db, *id, e); !s) return fail(s.error());
        if (auto s = save_wage_account_and_pay_lines(db, *id, e); !s) return fail(s.error());
        // Read once, so that both balance rows carry the same day even around midnight.
        const std::string today = dates::local_today();
        // The absolute value lets a negative starting balance get its row too; change and
        // resulting balance are the same because the ledger starts from nothing.
        if (std::fabs(e.pto_balance) >= 0.005)
            if (auto s = insert_form_pto_row(db, *id, today, "vacation", e.pto_balance, e.pto_balance,
                                             "Starting balance");
                !s)
                return fail(s.error());
        if (std::fabs(e.sick_balance) >= 0.005)
            if (auto s = insert_form_pto_row(db, *id, today, "sick", e.sick_balance, e.sick_balance,
                                             "Starting balance");
                !s)
                return fail(s.error());
        return *id;
    });
}

Status save_employee_changes(db::Database& db, const models::Employee& e) {
    if (auto v = validate_state_certificate_fields(e); !v) return v;
    if (!e.id) return fail(AppError::validation("Employee ID required"));
    const std::int64_t id = *e.id;
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        if (auto v = check_employee_record(c, e, id); !v) return v;
        // Has to come before the update, which overwrites the balances that the differences below
        // are taken from.
        auto stored = read_stored_balances(db, id);
        if (!stored) return fail(stored.error());
        if (!*stored) return fail(AppError::not_found("Employee " + std::to_string(id) + " not found"));
        if (auto u = repo::update_employee_row(db, e); !u) return fail(u.error());
        if (auto s = save_state_withholding_fields(db, id, e); !s) return s;
        if (auto s = save_wage_account_and_pay_lines(db, id, e); !s) return s;
        const std::string today = dates::local_today();
        // A stored 36.50 and a form value of 40.00 give a row of 3.50 hours with balance 40.00. A
        // difference of 0.004 rounds to zero and adds no row.
        const double vacation_change = round_cents(e.pto_balance - (*stored)->vacation);
        if (std::fabs(vacation_change) >= 0.005)
            if (auto s = insert_form_pto_row(db, id, today, "vacation", vacation_change, e.pto_balance,
                                             "Changed on the employee form");
                !s)
                return s;
        const double sick_change = round_cents(e.sick_balance - (*stored)->sick);
        if (std::fabs(sick_change) >= 0.005)
            if (auto s = insert_form_pto_row(db, id, today, "sick", sick_change, e.sick_balance,
                                             "Changed on the employee form");
                !s)
                return s;
        return {};
    });
}

Status remove_employee(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        // Without this an unknown id would pass: its history counts as 0 and the deletes would
        // simply match nothing.
        if (auto r = db::require_row(c, "employees", id, "Employee"); !r) return r;
        auto history = c.query_row(
            "SELECT (SELECT COUNT(*) FROM payroll_items WHERE employee_id = ?1) + "
            "(SELECT COUNT(*) FROM time_entries WHERE employee_id = ?1)",
            [](const db::Stmt& st) { return rows::read_integer(st, 0); }, id);
        if (!history) return fail(AppError::from_sqlite(history.error()));
        if (*history > 0)
            return fail(AppError::validation(
                "Cannot delete employee with existing payroll or time history. Deactivate it instead."));
        // These rows go before the employee they name. If the delete of the employee is then
        // refused, the error ends the transaction and they come back.
        for (const char* sql : {"DELETE FROM pto_ledger WHERE employee_id = ?1",
                                "DELETE FROM direct_deposit_entries WHERE employee_id = ?1",
                                "DELETE FROM employee_workers_comp WHERE employee_id = ?1",
                                "DELETE FROM new_hire_reports WHERE employee_id = ?1"}) {
            if (auto r = c.execute(sql, id); !r) return fail(AppError::from_sqlite(r.error()));
        }
        // Anything else that still names the employee keeps it, and is said.
        if (auto r = c.execute("DELETE FROM employees WHERE id = ?1", id); !r)
            return fail(db::delete_refusal(c, r.error(), "employees", id, "Employee"));
        return {};
    });
}

std::expected<models::Employee, std::string> create_employee_with_identifiers(db::Database& db,
                                                                              const crypto::SessionKey& key,
                                                                              models::Employee e) {
    // `e` is this function's own copy, so taking the identifiers out of it leaves the caller's
    // record as it was.
    auto fields = take_sensitive_fields(e);
    // This error is already display text; the later ones are AppErrors and go through
    // employee_error_text.
    if (!fields) return std::unexpected(std::move(fields.error()));
    if (auto k = require_identifier_key(db, key, *fields); !k) return std::unexpected(employee_error_text(k.error()));
    // Sealing comes before the transaction, so a failure here has no write to undo.
    auto sealed = seal_sensitive_fields(db, key, *fields);
    if (!sealed) return std::unexpected(employee_error_text(sealed.error()));
    auto id = db::with_transaction(db, [&]() -> Result<std::int64_t> {
        // insert_employee opens a transaction of its own, which joins this one; if writing the
        // sealed values fails, the new employee goes too.
        auto new_id = insert_employee(db, e);
        if (!new_id) return new_id;
        if (auto w = write_sealed_employee_fields(db, *new_id, *sealed); !w) return fail(w.error());
        return new_id;
    });
    if (!id) return std::unexpected(employee_error_text(id.error()));
    // Read after the transaction has ended, so an error from here on does not take the new
    // employee back.
    auto stored = repo::load_employee(db, *id);
    if (!stored) return std::unexpected(employee_error_text(stored.error()));
    return std::move(*stored);
}

std::expected<models::Employee, std::string> update_employee_with_identifiers(db::Database& db,
                                                                              const crypto::SessionKey& key,
                                                                              models::Employee e) {
    auto fields = take_sensitive_fields(e);
    if (!fields) return std::unexpected(std::move(fields.error()));
    if (auto k = require_identifier_key(db, key, *fields); !k) return std::unexpected(employee_error_text(k.error()));
    auto sealed = seal_sensitive_fields(db, key, *fields);
    if (!sealed) return std::unexpected(employee_error_text(sealed.error()));
    auto done = db::with_transaction(db, [&]() -> Status {
        if (auto s = save_employee_changes(db, e); !s) return s;
        // Dereferencing the id is sound here: save_employee_changes has succeeded, and it refuses
        // a record without one.
        return write_sealed_employee_fields(db, *e.id, *sealed);
    });
    if (!done) return std::unexpected(employee_error_text(done.error()));
    // Returns the row as stored, including what the save kept or changed, not the record that was
    // passed in.
    auto stored = repo::load_employee(db, *e.id);
    if (!stored) return std::unexpected(employee_error_text(stored.error()));
    return std::move(*stored);
}

}  // namespace qv::payroll
