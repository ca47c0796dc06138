/*
 * Keeps the alerts set on budgets and works out which of them are reached. Insert and update
 * check, inside the transaction that writes, that the alert points at an existing budget and at an
 * item of that budget. The triggered list first brings the figures of the active budgets current,
 * then runs one query for whole-budget alerts and one for item alerts. Both feed the same
 * collector, which puts the current figures over the stored ones before it compares percentages.
 */
#include "services/ledger/budget_alerts.hpp"

#include <optional>
#include <string>

#include "db/connection.hpp"
#include "models/ledger/budget.hpp"
#include "repositories/ledger/budget_rows.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/ledger/budget_actuals.hpp"

namespace qv::ledger {

namespace {

std::string budget_alert_not_found(std::int64_t id) { return "Budget alert " + std::to_string(id) + " not found"; }

// The two NULLs stand where the item query has the item id and the account name, so both queries
// fit one row reader.
constexpr std::string_view kWholeBudgetAlertsSql =
    "SELECT ba.id, ba.budget_id, b.name, NULL, NULL, ba.alert_type, ba.threshold_percent, b.total_budgeted, "
    "b.total_spent FROM budget_alerts ba JOIN budgets b ON ba.budget_id = b.id "
    "WHERE ba.is_enabled = 1 AND ba.budget_item_id IS NULL AND b.status = 'active'";

// Revenue accounts are left out, so an item alert is weighed for the other account categories
// alone. The columns must keep the order of the whole-budget query.
constexpr std::string_view kItemAlertsSql =
    "SELECT ba.id, ba.budget_id, b.name, ba.budget_item_id, a.name, ba.alert_type, ba.threshold_percent, "
    "bi.budgeted_amount, bi.actual_amount FROM budget_alerts ba JOIN budgets b ON ba.budget_id = b.id "
    "JOIN budget_items bi ON ba.budget_item_id = bi.id JOIN accounts a ON bi.account_id = a.id "
    "JOIN account_types at ON a.account_type_id = at.id "
    "WHERE ba.is_enabled = 1 AND at.category <> 'revenue' AND ba.budget_item_id IS NOT NULL "
    "AND b.status = 'active' AND bi.budgeted_amount > 0";

// Reads by position, so a column moved in either query must move here too. Item id and account
// name are optional because the whole-budget query gives NULL for them.
DbResult<models::TriggeredBudgetAlert> read_triggered_alert_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::TriggeredBudgetAlert t;
    t.alert_id = r.integer(0);
    t.budget_id = r.integer(1);
    t.budget_name = r.text(2);
    t.budget_item_id = r.opt_integer(3);
    t.account_name = r.opt_text(4);
    t.alert_type = r.text(5);
    t.threshold_percent = r.real(6);
    t.budgeted_amount = r.real(7);
    t.actual_amount = r.real(8);
    return r.finish(std::move(t));
}

// Appends the reached alerts of one query, their figures the current ones
// (the budget's totals, or the item's amounts): only those with a budgeted
// amount above 0 are weighed.
Status collect_reached_alerts(db::Connection& c, std::string_view sql, const ledger::CurrentBudgetFigures& figures,
                              std::vector<models::TriggeredBudgetAlert>& out) {
    auto all = c.query_all(sql, read_triggered_alert_row);
    if (!all) return fail(AppError::from_sqlite(all.error()));
    for (auto& t : *all) {
        // The item id tells the two kinds of alert apart. An item takes just its actual amount
        // from the figures, which carry no budgeted amount, so that one stays as the query read
        // it. Where the figures have no entry, the stored amounts are used.
        if (t.budget_item_id) {
            if (auto f = figures.items.find(*t.budget_item_id); f != figures.items.end())
                t.actual_amount = f->second.actual_amount;
        } else if (auto f = figures.budgets.find(t.budget_id); f != figures.budgets.end()) {
            t.budgeted_amount = f->second.total_budgeted;
            t.actual_amount = f->second.total_spent;
        }
        // Guards the division below. The whole-budget query does not filter on the amount, and a
        // budget without items has a current total of 0.
        if (!(t.budgeted_amount > 0.0)) continue;
        // Reaching the threshold exactly counts: 450.00 spent of 500.00 gives 90 percent, which
        // triggers a threshold of 90 but not one of 95.
        t.current_percent = t.actual_amount / t.budgeted_amount * 100.0;
        if (t.current_percent >= t.threshold_percent) out.push_back(std::move(t));
    }
    return {};
}

// The budget watched must exist, and a watched item must be one of its items.
Status require_alert_references(db::Connection& c, std::int64_t budget_id, std::optional<std::int64_t> item_id) {
    auto budget = c.query_optional("SELECT 1 FROM budgets WHERE id = ?1", [](db::Stmt&) { return 1; }, budget_id);
    if (!budget || !*budget) return fail(AppError::not_found("Budget " + std::to_string(budget_id) + " not found"));
    if (!item_id) return {};
    // Matching on both ids refuses an item that exists but belongs to another budget.
    auto item = c.query_optional("SELECT 1 FROM budget_items WHERE id = ?1 AND budget_id = ?2",
                                 [](db::Stmt&) { return 1; }, *item_id, budget_id);
    if (!item || !*item)
        return fail(AppError::validation("Budget item " + std::to_string(*item_id) + " is not an item of budget " +
                                         std::to_string(budget_id)));
    return {};
}

}  // namespace

Result<std::int64_t> insert_budget_alert(db::Database& db, const models::BudgetAlert& a) {
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        if (auto refs = require_alert_references(c, a.budget_id, a.budget_item_id); !refs) return fail(refs.error());
        auto ins = c.execute(
            "INSERT INTO budget_alerts (budget_id, budget_item_id, alert_type, threshold_percent, is_enabled) "
            "VALUES (?1, ?2, ?3, ?4, ?5)",
            a.budget_id, a.budget_item_id, a.alert_type, a.threshold_percent, std::int64_t{a.is_enabled ? 1 : 0});
        if (!ins) return fail(AppError::from_sqlite(ins.error()));
        // Read on the same connection inside the same transaction, straight after the insert, so
        // the id is that of the new alert.
        return c.last_insert_rowid();
    });
}

Status update_budget_alert_row(db::Database& db, const models::BudgetAlert& a) {
    if (!a.id) return fail(AppError::validation("Alert ID required"));
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        // The budget is taken from the stored row, not from the caller's record: an update never
        // moves an alert to another budget, and the item is checked against the budget the alert
        // already has.
        auto stored = c.query_optional("SELECT budget_id FROM budget_alerts WHERE id = ?1",
                                       [](db::Stmt& st) { return st.get_int64(0); }, *a.id);
        if (!stored || !*stored) return fail(AppError::not_found(budget_alert_not_found(*a.id)));
        if (auto refs = require_alert_references(c, **stored, a.budget_item_id); !refs) return refs;
        // An empty item id is written as NULL, which turns an item alert into a whole-budget one.
        auto up = c.execute(
            "UPDATE budget_alerts SET budget_item_id = ?1, alert_type = ?2, threshold_percent = ?3, is_enabled = ?4 "
            "WHERE id = ?5",
            a.budget_item_id, a.alert_type, a.threshold_percent, std::int64_t{a.is_enabled ? 1 : 0}, *a.id);
        if (!up) return fail(AppError::from_sqlite(up.error()));
        return {};
    });
}

Status delete_budget_alert_row(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    auto del = g->execute("DELETE FROM budget_alerts WHERE id = ?1", id);
    if (!del) return fail(AppError::from_sqlite(del.error()));
    // The count of deleted rows shows whether the alert existed, so no lookup is needed
    // beforehand.
    if (*del == 0) return fail(AppError::not_found(budget_alert_not_found(id)));
    return {};
}

Result<std::vector<models::BudgetAlert>> list_budget_alerts(db::Database& db, std::int64_t budget_id) {
    auto g = db::lock_connection(db);
    return repo::list_budget_alerts(g.conn(), budget_id);
}

Result<std::vector<models::TriggeredBudgetAlert>> list_triggered_budget_alerts(db::Database& db) {
    // Held until the return, so the list of active budgets, their figures and both alert queries
    // are read under one hold of the lock.
    auto g = db::lock_connection(db);
    // Only active budgets raise alerts; their figures are brought current first.
    auto active = g->query_all("SELECT id FROM budgets WHERE status = 'active'",
                               [](db::Stmt& st) -> DbResult<std::int64_t> { return st.get_int64(0); });
    if (!active) return fail(AppError::from_sqlite(active.error()));
    // With no active budget this gives empty figures, and both queries then find no row either, so
    // the result is an empty list. A failure here ends the call before any alert is weighed on
    // stale figures.
    auto figures = bring_budget_actuals_current(db, *active);
    if (!figures) return fail(figures.error());
    std::vector<models::TriggeredBudgetAlert> out;
    // Whole-budget alerts come first in the result, item alerts after them.
    if (auto s = collect_reached_alerts(g.conn(), kWholeBudgetAlertsSql, *figures, out); !s) return fail(s.error());
    if (auto s = collect_reached_alerts(g.conn(), kItemAlertsSql, *figures, out); !s) return fail(s.error());
    return out;
}

}  // namespace qv::ledger
