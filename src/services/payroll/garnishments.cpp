/*
 * Checks garnishment orders and passes them to the row functions, and sums what an employee still
 * owes on pay advances. Insert and store first run validate_garnishment, which needs no database,
 * then open a transaction that confirms the rows named by the order and writes it. Listing and
 * removal go straight to the repository. The advance balance is worked out from paychecks at each
 * call.
 */
#include "services/payroll/garnishments.hpp"

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "repositories/payroll/garnishment_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/payroll/payroll_figures.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"

namespace qv::payroll {

namespace {

// The order as stored: its fixed amount in cents.
models::Garnishment garnishment_in_cents(models::Garnishment g) {
    // Rounds the copy, so the caller's order keeps its amount; percent is stored as given.
    g.amount = round_cents(g.amount);
    return g;
}

}  // namespace

Status validate_garnishment(const models::Garnishment& g) {
    if (auto r = check_payroll_limit(g.amount, "Garnishment amount"); !r) return r;
    if (auto r = check_payroll_limit(g.percent, "Garnishment percent"); !r) return r;
    // Amount and percent are both checked whichever method is chosen, so a fixed order with a
    // percent of -1 is refused too.
    if (g.amount < 0 || g.percent < 0) return fail(AppError::validation("Garnishment amounts cannot be negative"));
    if (g.max_percent < 0 || g.max_percent > 100)
        return fail(AppError::validation("Max percent must be between 0 and 100"));
    // Compared exactly: "Fixed" is refused.
    if (g.method != "fixed" && g.method != "percent")
        return fail(AppError::validation("Method must be 'fixed' or 'percent'"));
    // A share of disposable earnings: no order takes more than all of it.
    if (auto r = require_percent_range(g.percent, "Garnishment percent"); !r) return r;
    if (auto r = require_non_empty(g.garnishment_type, "Garnishment type"); !r) return r;
    if (auto r = require_plain_text(g.garnishment_type, kNameMaxChars, "Garnishment type"); !r) return r;
    return require_optional_plain_text(g.description, kNameMaxChars, "Garnishment description");
}

Result<std::vector<models::Garnishment>> list_garnishments(db::Database& db, std::int64_t employee_id) {
    return repo::list_garnishment_rows(db, employee_id);
}

Result<std::int64_t> insert_garnishment(db::Database& db, const models::Garnishment& g) {
    if (auto v = validate_garnishment(g); !v) return fail(v.error());
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        // Looked up in the transaction that inserts, so the employee cannot disappear between the
        // check and the write.
        if (auto r = db::require_row(c, "employees", g.employee_id, "Employee"); !r) return fail(r.error());
        return repo::insert_garnishment_row(db, garnishment_in_cents(g));
    });
}

Status store_garnishment(db::Database& db, const models::Garnishment& g) {
    if (auto v = validate_garnishment(g); !v) return v;
    // An order that was never inserted has no id, and so no row to update.
    if (!g.id) return fail(AppError::validation("Garnishment ID required"));
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        if (auto r = db::require_rows(c, {{"garnishments", g.id, "Garnishment"}, {"employees", g.employee_id, "Employee"}});
            !r)
            return r;
        return repo::update_garnishment_row(db, garnishment_in_cents(g));
    });
}

Status remove_garnishment(db::Database& db, std::int64_t id) { return repo::delete_garnishment_row(db, id); }

// Positive while advances exceed repayments: 300 advanced and 100 repaid gives 200. Draft runs
// count as well, since void is the one status left out. An employee with no paychecks gets 0,
// because COALESCE replaces the NULL that SUM gives over no rows.
Result<double> advance_balance_of(db::Database& db, std::int64_t employee_id) {
    auto guard = db::lock_connection(db);
    auto sum = guard->query_row(
        "SELECT COALESCE(SUM(pi.advance_amount - pi.advance_repayment), 0) FROM payroll_items pi "
        "JOIN pay_runs pr ON pr.id = pi.pay_run_id WHERE pi.employee_id = ?1 AND pr.status != 'void'",
        [](const db::Stmt& st) { return rows::read_real(st, 0); }, employee_id);
    if (!sum) return fail(AppError::from_sqlite(sum.error()));
    return round_cents(*sum);
}

}  // namespace qv::payroll
