#include "services/ledger/budget_actuals.hpp"

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "db/connection.hpp"
#include "models/ledger/budget.hpp"
#include "repositories/ledger/account_totals_rows.hpp"
#include "repositories/ledger/budget_rows.hpp"
#include "services/ledger/budgets.hpp"

namespace qv::ledger {

namespace {

constexpr double kBudgetPercentFloor = 0.005;

// Totals of the posted lines of one period, class and location filter; one
// read serves every item that shares them.
using ActualsKey = std::tuple<std::optional<std::int64_t>, bool, std::string, std::string>;
using ActualsCache = std::map<ActualsKey, std::vector<repo::AccountTotals>>;

const std::vector<repo::AccountTotals>& posted_totals(db::Connection& c, ActualsCache& cache,
                                                      std::optional<std::int64_t> class_id, bool by_location,
                                                      std::string_view start, std::string_view end) {
    ActualsKey key{class_id, by_location, std::string(start), std::string(end)};
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    auto q = repo::AccountTotalsQuery::range(start, end);
    q.class_id = class_id;
    q.by_location = by_location;
    q.posted_only = true;
    auto rows = repo::account_totals(c, q);
    return cache.emplace(std::move(key), rows ? std::move(*rows) : std::vector<repo::AccountTotals>{})
        .first->second;
}

std::string budget_normal_balance(db::Connection& c, std::int64_t account_id) {
    auto r = c.query_optional(
        "SELECT at.normal_balance FROM accounts a JOIN account_types at ON a.account_type_id = at.id WHERE a.id = ?1",
        [](db::Stmt& st) { return st.is_null(0) ? std::string("debit") : st.get_text(0); }, account_id);
    return r && *r ? **r : std::string("debit");
}

double cached_activity(db::Connection& c, ActualsCache& cache, std::int64_t account_id,
                       std::optional<std::int64_t> class_id, std::optional<std::int64_t> location_id,
                       std::string_view start, std::string_view end) {
    const auto& rows = posted_totals(c, cache, class_id, location_id.has_value(), start, end);
    double debits = 0.0;
    double credits = 0.0;
    for (const auto& t : rows) {
        if (t.account_id != account_id) continue;
        if (location_id && t.location_id != location_id) continue;
        debits += t.debit_total;
        credits += t.credit_total;
    }
    if (debits == 0.0 && credits == 0.0) return 0.0;
    return budget_normal_balance(c, account_id) == "debit" ? debits - credits : credits - debits;
}

// Stores the books' figures on the items of one budget where they differ
// from what is stored (actual amount and variance), then the budget's totals
// where they differ from the sums of its items. Nothing is written for a
// budget that is already current, so reading it again changes no row.
Status sync_budget(db::Connection& c, ActualsCache& cache, std::int64_t budget_id) {
    auto items = repo::list_budget_items(c, budget_id);
    if (!items) return fail(items.error());
    for (const auto& item : *items) {
        if (!item.id) continue;
        const double actual = cached_activity(c, cache, item.account_id, item.class_id, item.location_id,
                                              item.period_start, item.period_end);
        const double variance = budget_line_variance(item.is_income.value_or(false), item.budgeted_amount, actual);
        if (actual == item.actual_amount && variance == item.variance) continue;
        auto up = c.execute(
            "UPDATE budget_items SET actual_amount = ?1, variance = ?2, updated_at = datetime('now') WHERE id = ?3",
            actual, variance, *item.id);
        if (!up) return fail(AppError::from_sqlite(up.error()));
    }
    return refresh_stale_budget_totals(c, budget_id);
}

}  // namespace

Status bring_budget_actuals_current(db::Connection& c, const std::vector<std::int64_t>& budget_ids) {
    ActualsCache cache;  // budgets of one period share one read of the books
    for (const std::int64_t id : budget_ids)
        if (auto s = sync_budget(c, cache, id); !s) return s;
    return {};
}

Status bring_budget_actuals_current(db::Database& db, const std::vector<std::int64_t>& budget_ids) {
    if (budget_ids.empty()) return {};
    return db::with_transaction(db, [&](db::Connection& c) { return bring_budget_actuals_current(c, budget_ids); });
}

double account_activity(db::Database& db, std::int64_t account_id, std::optional<std::int64_t> class_id,
                        std::optional<std::int64_t> location_id, std::string_view start, std::string_view end) {
    auto g = db::lock_connection(db);
    ActualsCache cache;
    return cached_activity(g.conn(), cache, account_id, class_id, location_id, start, end);
}

Status recompute_budget_actuals(db::Database& db, std::int64_t budget_id) {
    return bring_budget_actuals_current(db, {budget_id});
}

double item_actual_amount(db::Connection& c, const models::BudgetItem& item) {
    ActualsCache cache;
    return cached_activity(c, cache, item.account_id, item.class_id, item.location_id, item.period_start,
                           item.period_end);
}

Result<models::BudgetVsActual> budget_vs_actual(db::Database& db, std::int64_t budget_id) {
    auto g = db::lock_connection(db);
    auto budget = load_budget(db, budget_id);  // brings the items current first
    if (!budget) return fail(budget.error());
    auto lines = repo::budget_vs_actual_lines(g.conn(), budget_id);
    if (!lines) return fail(lines.error());
    models::BudgetVsActual r;
    r.budget_id = budget_id;
    r.budget_name = budget->name;
    r.fiscal_year = budget->fiscal_year;
    r.start_date = budget->start_date;
    r.end_date = budget->end_date;
    bool has_income = false;
    bool has_spending = false;
    for (const auto& l : *lines) {
        if (l.is_income) {
            has_income = true;
            r.income_budgeted += l.budgeted_amount;
            r.income_actual += l.actual_amount;
        } else {
            has_spending = true;
            r.spending_budgeted += l.budgeted_amount;
            r.spending_actual += l.actual_amount;
        }
        r.total_variance += l.variance;
    }
    const bool mixed = has_income && has_spending;
    r.total_budgeted = mixed ? r.income_budgeted - r.spending_budgeted : r.income_budgeted + r.spending_budgeted;
    r.total_actual = mixed ? r.income_actual - r.spending_actual : r.income_actual + r.spending_actual;
    const double magnitude = std::fabs(r.total_budgeted);
    r.total_variance_percent = magnitude > kBudgetPercentFloor ? r.total_variance / magnitude * 100.0 : 0.0;
    r.items = std::move(*lines);
    return r;
}

}  // namespace qv::ledger
