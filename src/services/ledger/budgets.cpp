/*
 * Stores budgets and their items in SQLite and reads them back with up-to-date spending. Item
 * writes, and updates of a budget, run in a transaction that ends by recomputing the budget's
 * totals from its items, so totals sent by a caller are never stored. The functions that return
 * budgets or items hold the connection lock while they bring the actuals current, and then lay
 * those figures over the rows they read. Functions taking a Connection work inside a lock or
 * transaction their caller already holds.
 */
#include "services/ledger/budgets.hpp"

#include <string>

#include "db/connection.hpp"
#include "models/ledger/budget.hpp"
#include "repositories/ledger/budget_rows.hpp"
#include "services/ledger/budget_actuals.hpp"
#include "services/ledger/tracking_use.hpp"
#include "util/money.hpp"

namespace qv::ledger {

namespace {

std::string budget_not_found(std::int64_t id) { return "Budget " + std::to_string(id) + " not found"; }
std::string budget_item_not_found(std::int64_t id) { return "Budget item " + std::to_string(id) + " not found"; }

// An account without a row or a type, a NULL category and a failed query all give false, so the
// line's variance is then worked out as for spending.
bool budget_account_is_revenue(db::Connection& c, std::int64_t account_id) {
    auto r = c.query_optional(
        "SELECT at.category = 'revenue' FROM accounts a JOIN account_types at ON a.account_type_id = at.id "
        "WHERE a.id = ?1",
        [](db::Stmt& st) { return !st.is_null(0) && st.get_int64(0) != 0; }, account_id);
    return r && r->value_or(false);
}

// The budget an item belongs to; NotFound when no item has the id.
Result<std::int64_t> budget_of_item(db::Connection& c, std::int64_t item_id) {
    auto r = c.query_optional("SELECT budget_id FROM budget_items WHERE id = ?1",
                              [](db::Stmt& st) { return st.get_int64(0); }, item_id);
    // Two layers are unwrapped: `r` is the query's outcome and `*r` the optional row, so `**r` is
    // the budget id.
    if (!r || !*r) return fail(AppError::not_found(budget_item_not_found(item_id)));
    return **r;
}

// `sql` must take the id as ?1. The mapper's 1 is only a marker that a row came back; no column is
// read.
bool budget_row_exists(db::Connection& c, std::string_view sql, std::int64_t id) {
    auto r = c.query_optional(sql, [](db::Stmt&) { return 1; }, id);
    return r && r->has_value();
}

// The rows an item names must exist, so a bookkeeper reads which one is
// missing instead of the database's foreign-key refusal.
Status require_item_references(db::Connection& c, std::int64_t budget_id, const models::BudgetItem& i) {
    // The budget comes from the parameter and not from `i.budget_id`, because an update passes the
    // stored budget, which the sent record may not match.
    if (!budget_row_exists(c, "SELECT 1 FROM budgets WHERE id = ?1", budget_id))
        return fail(AppError::not_found(budget_not_found(budget_id)));
    if (!budget_row_exists(c, "SELECT 1 FROM accounts WHERE id = ?1", i.account_id))
        return fail(AppError::validation("Account " + std::to_string(i.account_id) + " does not exist"));
    return require_class_and_location(c, i.class_id, i.location_id);
}

// The item as stored: its budgeted amount rounded to cents, its actual
// amount the books' activity over its period (a sent actual is ignored, so a
// new or changed line never shows a figure the ledger does not hold).
models::BudgetItem budget_item_as_stored(db::Connection& c, const models::BudgetItem& sent) {
    models::BudgetItem i = sent;
    // Rounded before the callers compute the variance, so the stored variance agrees with the
    // stored amount: 12.344 is kept as 12.34 and compared as 12.34.
    i.budgeted_amount = round_cents(i.budgeted_amount);
    i.actual_amount = item_actual_amount(c, i);
    return i;
}

// Columns are read by position, so the order must match the SELECT in load_budget. NULL totals
// become 0, while NULL notes and timestamps leave their fields unset.
DbResult<models::Budget> read_budget_record(const db::Stmt& st) {
    models::Budget b;
    b.id = st.get_int64(0);
    b.name = st.get_text(1);
    b.fiscal_year = static_cast<std::int32_t>(st.get_int64(2));
    b.start_date = st.get_text(3);
    b.end_date = st.get_text(4);
    b.budget_type = st.get_text(5);
    b.status = st.get_text(6);
    b.total_budgeted = st.is_null(7) ? 0.0 : st.get_double(7);
    b.total_spent = st.is_null(8) ? 0.0 : st.get_double(8);
    if (!st.is_null(9)) b.notes = st.get_text(9);
    if (!st.is_null(10)) b.created_at = st.get_text(10);
    if (!st.is_null(11)) b.updated_at = st.get_text(11);
    return b;
}

}  // namespace

// Positive means favourable on both kinds of line. With 1000 budgeted and 1200 actual, a revenue
// line gives 200 and any other line -200.
double budget_line_variance(bool is_revenue, double budgeted, double actual) {
    return is_revenue ? actual - budgeted : budgeted - actual;
}

// For callers that need the budget alone; the figures gathered on the way are dropped.
Result<models::Budget> load_budget(db::Database& db, std::int64_t id) {
    CurrentBudgetFigures figures;
    return load_budget(db, id, figures);
}

// `figures` is an output: it is replaced as soon as the actuals are current, so it is filled even
// when the budget then turns out not to exist. load_budget_with_items reuses it for the items,
// which keeps them in step with the totals.
Result<models::Budget> load_budget(db::Database& db, std::int64_t id, CurrentBudgetFigures& figures) {
    // Held from the refresh to the read, so no other user of the lock can change the books in
    // between. load_budget_with_items calls in with the lock already held, so the lock must allow
    // the same thread to take it again.
    auto g = db::lock_connection(db);
    auto current = bring_budget_actuals_current(db, {id});
    if (!current) return fail(current.error());
    figures = std::move(*current);
    auto r = g->query_optional(
        "SELECT id, name, fiscal_year, start_date, end_date, budget_type, status, total_budgeted, total_spent, "
        "notes, created_at, updated_at FROM budgets WHERE id = ?1",
        read_budget_record, id);
    if (!r || !*r) return fail(AppError::not_found(budget_not_found(id)));
    figures.apply(**r);
    return std::move(**r);
}

Result<std::int64_t> insert_budget(db::Database& db, const models::Budget& b) {
    // A new budget has no items, so both totals start at 0.
    auto g = db::lock_connection(db);
    auto ins = g->execute(
        "INSERT INTO budgets (name, fiscal_year, start_date, end_date, budget_type, status, total_budgeted, "
        "total_spent, notes) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, 0, ?7)",
        b.name, std::int64_t{b.fiscal_year}, b.start_date, b.end_date, b.budget_type, b.status, b.notes);
    if (!ins) return fail(AppError::from_sqlite(ins.error()));
    // SQLite keeps the last row id per connection, so the lock must still be held here; another
    // insert on the connection would replace the value.
    return g->last_insert_rowid();
}

Status update_budget_row(db::Database& db, const models::Budget& b) {
    if (!b.id) return fail(AppError::validation("Budget ID required"));
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto up = c.execute(
            "UPDATE budgets SET name = ?1, fiscal_year = ?2, start_date = ?3, end_date = ?4, budget_type = ?5, "
            "status = ?6, notes = ?7, updated_at = datetime('now') WHERE id = ?8",
            b.name, std::int64_t{b.fiscal_year}, b.start_date, b.end_date, b.budget_type, b.status, b.notes, *b.id);
        if (!up) return fail(AppError::from_sqlite(up.error()));
        // SQLite counts the rows matched, not the values altered, so saving an unchanged budget
        // still gives 1, and 0 means the id has no row.
        if (*up == 0) return fail(AppError::not_found(budget_not_found(*b.id)));
        return refresh_budget_totals(c, *b.id);  // the sums of its items, never the sent totals
    });
}

Status delete_budget_row(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        // Looked up first because a DELETE that matches nothing succeeds in SQL, and an unknown id
        // would pass for a deletion.
        auto exists = c.query_optional("SELECT 1 FROM budgets WHERE id = ?1", [](db::Stmt&) { return 1; }, id);
        if (!exists || !*exists) return fail(AppError::not_found(budget_not_found(id)));
        if (auto del = c.execute("DELETE FROM budgets WHERE id = ?1", id); !del)
            return fail(AppError::from_sqlite(del.error()));
        return {};
    });
}

Result<std::vector<models::BudgetRow>> list_budgets(db::Database& db, const models::BudgetFilter& filter) {
    // One hold of the lock covers the listing, the refresh and the overlay, so the figures belong
    // to the rows listed.
    auto g = db::lock_connection(db);
    auto listed = repo::list_budgets(g.conn(), filter);
    if (!listed) return listed;
    // The listing has to come first, as it alone tells which budgets the filter picks. All of them
    // are then brought current in a single call instead of one call per row.
    std::vector<std::int64_t> ids;
    for (const auto& row : *listed) ids.push_back(row.id);
    auto figures = bring_budget_actuals_current(db, ids);
    if (!figures) return fail(figures.error());
    for (auto& row : *listed) figures->apply(row);
    return listed;
}

Result<std::vector<std::int32_t>> list_budget_fiscal_years(db::Database& db) {
    auto g = db::lock_connection(db);
    return repo::list_budget_fiscal_years(g.conn());
}

Result<std::vector<models::BudgetItem>> list_budget_items(db::Database& db, std::int64_t budget_id) {
    auto g = db::lock_connection(db);
    // The budget is known up front, so the refresh runs before the rows are read, the reverse of
    // list_budgets.
    auto figures = bring_budget_actuals_current(db, {budget_id});
    if (!figures) return fail(figures.error());
    auto items = repo::list_budget_items(g.conn(), budget_id);
    if (!items) return items;
    for (auto& item : *items) figures->apply(item);
    return items;
}

Result<models::BudgetWithItems> load_budget_with_items(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);  // one view of the budget, its items and alerts
    CurrentBudgetFigures figures;
    auto budget = load_budget(db, id, figures);  // brings the items current first
    if (!budget) return fail(budget.error());
    auto items = repo::list_budget_items(g.conn(), id);
    if (!items) return fail(items.error());
    // These are the same figures load_budget applied to the totals, so the items are not
    // recomputed separately.
    for (auto& item : *items) figures.apply(item);
    auto alerts = repo::list_budget_alerts(g.conn(), id);
    if (!alerts) return fail(alerts.error());
    return models::BudgetWithItems{std::move(*budget), std::move(*items), std::move(*alerts)};
}

namespace {

// Refuses a line that would count spending another line of the same budget
// already counts: the same account over an overlapping period, whose class
// and location filters overlap (a line without a class or location counts
// every one). Each line's actual is the account's whole activity in its
// filter, so two such lines would add the same spending twice to the
// budget's total. `own_id` is the line being rewritten, never its own rival.
Status refuse_spending_counted_twice(db::Connection& c, std::int64_t budget_id, const models::BudgetItem& i,
                                     std::optional<std::int64_t> own_id) {
    // Carries just the texts the refusal message quotes.
    struct Rival {
        std::string account, start, end;
    };
    // `IS NOT ?3` matters on insert, where own_id is NULL: it is then true for every row, whereas
    // `<>` would match none. Period ends are inclusive and compare as YYYY-MM-DD text: a line
    // ending 2024-03-31 clashes with one starting that day, but not with one starting 2024-04-01.
    // Classes 3 and 4 never clash, while a missing class clashes with either; locations work
    // alike, and both filters must meet. A blank account number turns the joined text NULL, so the
    // name alone is shown. The lowest id is the line reported.
    auto rival = c.query_optional(
        "SELECT COALESCE(NULLIF(TRIM(a.account_number), '') || ' ' || a.name, a.name, ''), bi.period_start, "
        "bi.period_end FROM budget_items bi LEFT JOIN accounts a ON a.id = bi.account_id "
        "WHERE bi.budget_id = ?1 AND bi.account_id = ?2 AND bi.id IS NOT ?3 "
        "AND bi.period_start <= ?5 AND bi.period_end >= ?4 "
        "AND (bi.class_id IS NULL OR ?6 IS NULL OR bi.class_id = ?6) "
        "AND (bi.location_id IS NULL OR ?7 IS NULL OR bi.location_id = ?7) ORDER BY bi.id LIMIT 1",
        [](db::Stmt& st) { return Rival{st.get_text(0), st.get_text(1), st.get_text(2)}; }, budget_id, i.account_id,
        own_id, i.period_start, i.period_end, i.class_id, i.location_id);
    // A failed lookup refuses the save, since it cannot show that no rival exists.
    if (!rival) return fail(AppError::from_sqlite(rival.error()));
    if (!*rival) return {};
    const Rival& r = **rival;
    return fail(AppError::validation(
        "This budget already has a line for account " + r.account + " from " + r.start + " to " + r.end +
        ", which counts the same spending: change that line's amount instead of adding a second one, or give the "
        "lines periods that do not overlap or different classes or locations."));
}

}  // namespace

// Runs in a fixed order: references, stored form, rival lines, variance, insert, totals. The
// stored form must precede the variance, which needs the rounded budgeted amount and the actual
// taken from the books.
Result<std::int64_t> insert_budget_item(db::Database& db, const models::BudgetItem& sent) {
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        if (auto refs = require_item_references(c, sent.budget_id, sent); !refs) return fail(refs.error());
        const models::BudgetItem i = budget_item_as_stored(c, sent);
        // No line is exempt, because the new one has no id yet.
        if (auto twice = refuse_spending_counted_twice(c, i.budget_id, i, std::nullopt); !twice)
            return fail(twice.error());
        const double variance =
            budget_line_variance(budget_account_is_revenue(c, i.account_id), i.budgeted_amount, i.actual_amount);
        auto ins = c.execute(
            "INSERT INTO budget_items (budget_id, account_id, class_id, location_id, period_start, period_end, "
            "budgeted_amount, actual_amount, variance, notes) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
            i.budget_id, i.account_id, i.class_id, i.location_id, i.period_start, i.period_end, i.budgeted_amount,
            i.actual_amount, variance, i.notes);
        if (!ins) return fail(AppError::from_sqlite(ins.error()));
        // Read straight after the insert, before other statements run on the connection.
        const std::int64_t id = c.last_insert_rowid();
        if (auto t = refresh_budget_totals(c, i.budget_id); !t) return fail(t.error());
        return id;
    });
}

// A line cannot move to another budget: the stored budget id is used for the checks and the
// totals, and the UPDATE leaves that column out.
Status update_budget_item_row(db::Database& db, const models::BudgetItem& sent) {
    if (!sent.id) return fail(AppError::validation("Budget item ID required"));
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto budget_id = budget_of_item(c, *sent.id);  // the stored budget, never the record's
        if (!budget_id) return fail(budget_id.error());
        if (auto refs = require_item_references(c, *budget_id, sent); !refs) return refs;
        const models::BudgetItem i = budget_item_as_stored(c, sent);
        // Passing the line's own id keeps it from clashing with its stored self, for instance when
        // only the amount changes.
        if (auto twice = refuse_spending_counted_twice(c, *budget_id, i, i.id); !twice) return twice;
        const double variance =
            budget_line_variance(budget_account_is_revenue(c, i.account_id), i.budgeted_amount, i.actual_amount);
        auto up = c.execute(
            "UPDATE budget_items SET account_id = ?1, class_id = ?2, location_id = ?3, period_start = ?4, "
            "period_end = ?5, budgeted_amount = ?6, actual_amount = ?7, variance = ?8, notes = ?9, "
            "updated_at = datetime('now') WHERE id = ?10",
            i.account_id, i.class_id, i.location_id, i.period_start, i.period_end, i.budgeted_amount,
            i.actual_amount, variance, i.notes, *i.id);
        // The row count needs no test, as budget_of_item found the row within this same
        // transaction.
        if (!up) return fail(AppError::from_sqlite(up.error()));
        return refresh_budget_totals(c, *budget_id);
    });
}

Status delete_budget_item_row(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        // Must be read before the delete: the item's row is what links it to the budget whose
        // totals need refreshing.
        auto budget_id = budget_of_item(c, id);
        if (!budget_id) return fail(budget_id.error());
        if (auto del = c.execute("DELETE FROM budget_items WHERE id = ?1", id); !del)
            return fail(AppError::from_sqlite(del.error()));
        return refresh_budget_totals(c, *budget_id);
    });
}

// Takes the lock for callers that hold only the Database; code already inside a transaction uses
// budget_account_is_revenue.
bool is_revenue_account(db::Database& db, std::int64_t account_id) {
    auto g = db::lock_connection(db);
    return budget_account_is_revenue(g.conn(), account_id);
}

// For callers outside a transaction. The writers above use the Connection overload, so that their
// change and the new totals are saved together.
Status refresh_budget_totals(db::Database& db, std::int64_t budget_id) {
    auto g = db::lock_connection(db);
    return refresh_budget_totals(g.conn(), budget_id);
}

// Sums the whole item list afresh instead of adding a difference, so one routine serves inserts,
// updates and deletes alike. The update's row count is not examined, so an id without a budget is
// not reported here; the writers above establish that the budget exists before they call.
Status refresh_budget_totals(db::Connection& conn, std::int64_t budget_id) {
    auto items = repo::list_budget_items(conn, budget_id);
    if (!items) return fail(items.error());
    const BudgetTotalsFigures t = budget_totals(*items);
    auto up = conn.execute(
        "UPDATE budgets SET total_budgeted = ?1, total_spent = ?2, updated_at = datetime('now') WHERE id = ?3",
        t.total_budgeted, t.total_spent, budget_id);
    if (!up) return fail(AppError::from_sqlite(up.error()));
    return {};
}

}  // namespace qv::ledger
