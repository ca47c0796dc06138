#include "services/ledger/budget_actuals.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "db/connection.hpp"
#include "db/ledger_totals.hpp"
#include "db/plain_refusals.hpp"
#include "db/storage_faults.hpp"
#include "models/ledger/budget.hpp"
#include "repositories/ledger/account_totals_rows.hpp"
#include "repositories/ledger/budget_rows.hpp"
#include "services/ledger/budget_overlaps.hpp"
#include "services/ledger/budgets.hpp"
#include "util/field_checks.hpp"
#include "util/read_date.hpp"

namespace qv::ledger {

namespace {

constexpr double kBudgetPercentFloor = 0.005;

// The posted lines of one period, class and location filter, by account:
// one read serves every item that shares them. A period with a first date
// and no class is read from the ledger's derived totals (db/ledger_totals.hpp)
// of the accounts asked for alone, months and days of the period only, so a
// budget's read costs its own accounts and period, not the journal; with a
// class (which those totals do not hold), without a first date, or while the
// open transaction holds lines back from them (a paused batch), the journal
// lines themselves are read, every account at once. Both count the same
// lines: with a first date a line whose entry row is missing never counts,
// and then the lines on the books are exactly those of posted entries. The
// derived totals add whole cents (and what lies beyond them), so a sum of
// amounts in whole cents is its exact cent figure.
using ActualsKey = std::tuple<std::optional<std::int64_t>, bool, std::string, std::string>;
struct PeriodTotals {
    bool every_account = false;                 // the lines were read for every account
    std::set<std::int64_t> accounts;            // else the accounts read so far
    std::unordered_map<std::int64_t, std::vector<repo::AccountTotals>> by_account;
};
using ActualsCache = std::map<ActualsKey, PeriodTotals>;

bool reads_derived_totals(db::Connection& c, std::optional<std::int64_t> class_id, std::string_view start) {
    return !class_id && !start.empty() && db::ledger_totals_ready(c) && !db::ledger_totals_pause_mark(c);
}

void keep_totals(PeriodTotals& into, Result<std::vector<repo::AccountTotals>>&& rows) {
    if (!rows) return;  // a failed read counts as no activity
    for (auto& t : *rows) into.by_account[t.account_id].push_back(std::move(t));
}

// Reads what the cache lacks of `accounts` for one key.
PeriodTotals& posted_totals(db::Connection& c, ActualsCache& cache, std::optional<std::int64_t> class_id,
                            bool by_location, std::string_view start, std::string_view end,
                            std::span<const std::int64_t> accounts) {
    PeriodTotals& p = cache[ActualsKey{class_id, by_location, std::string(start), std::string(end)}];
    if (p.every_account) return p;
    std::vector<std::int64_t> missing;
    for (const std::int64_t a : accounts)
        if (!p.accounts.contains(a) && std::find(missing.begin(), missing.end(), a) == missing.end())
            missing.push_back(a);
    if (missing.empty()) return p;
    auto q = repo::AccountTotalsQuery::range(start, end);
    q.class_id = class_id;
    q.by_location = by_location;
    if (reads_derived_totals(c, class_id, start)) {
        // Unfiltered (the derived totals hold no draft's line), by location
        // from the located totals of every account.
        if (by_location) {
            p.every_account = true;
            p.accounts.clear();
            p.by_account.clear();
            keep_totals(p, repo::account_totals(c, q));
            return p;
        }
        keep_totals(p, repo::account_totals_of(c, q, missing));
        p.accounts.insert(missing.begin(), missing.end());
        return p;
    }
    q.posted_only = true;
    p.every_account = true;
    p.accounts.clear();
    p.by_account.clear();
    keep_totals(p, repo::account_totals(c, q));
    return p;
}

// The activity of one account in `p`, signed by its normal balance (a
// totals row carries its type's).
double activity_in(const PeriodTotals& p, std::int64_t account_id, std::optional<std::int64_t> location_id) {
    const auto found = p.by_account.find(account_id);
    if (found == p.by_account.end()) return 0.0;
    double debits = 0.0;
    double credits = 0.0;
    for (const auto& t : found->second) {
        if (location_id && t.location_id != location_id) continue;
        debits += t.debit_total;
        credits += t.credit_total;
    }
    if (debits == 0.0 && credits == 0.0) return 0.0;
    return found->second.front().normal_balance == "debit" ? debits - credits : credits - debits;
}

double cached_activity(db::Connection& c, ActualsCache& cache, std::int64_t account_id,
                       std::optional<std::int64_t> class_id, std::optional<std::int64_t> location_id,
                       std::string_view start, std::string_view end) {
    const std::int64_t one[] = {account_id};
    return activity_in(posted_totals(c, cache, class_id, location_id.has_value(), start, end, one), account_id,
                       location_id);
}

// Reads, one statement per period and filter, the activity of every item of
// a budget before the items are worked out one by one.
void read_items_totals(db::Connection& c, ActualsCache& cache, const std::vector<models::BudgetItem>& items) {
    std::map<ActualsKey, std::vector<std::int64_t>> wanted;
    for (const auto& i : items)
        wanted[ActualsKey{i.class_id, i.location_id.has_value(), i.period_start, i.period_end}].push_back(
            i.account_id);
    for (const auto& [key, accounts] : wanted)
        (void)posted_totals(c, cache, std::get<0>(key), std::get<1>(key), std::get<2>(key), std::get<3>(key),
                            accounts);
}

// The actual of one line from its count (budget_overlaps.hpp): 0 when held
// by another line, else the sum of its terms' activity (one term, its own
// activity, when it overlaps no earlier line). Not rounded, as no activity is.
double counted_actual(db::Connection& c, ActualsCache& cache, std::int64_t account_id, const BudgetLineCount& n) {
    double sum = 0.0;
    for (const auto& t : n.terms)
        sum += t.sign * cached_activity(c, cache, account_id, t.slice.class_id, t.slice.location_id, t.slice.start,
                                        t.slice.end);
    return sum;
}

// Works out the current figures of one budget from the books (adding them
// to `out`) and stores those that differ from what is stored: the items'
// actual amounts and variances, then the budget's totals. Nothing is written
// for a budget that is already current, so reading it again changes no row.
// A write refused because the books may not be written (a NotWritable
// storage fault) is kept in `refused` and nothing more is written; the
// figures are complete all the same.
Status sync_budget(db::Connection& c, ActualsCache& cache, std::int64_t budget_id,
                   std::optional<DbError>& refused, CurrentBudgetFigures& out) {
    auto items = repo::list_budget_items(c, budget_id);
    if (!items) return fail(items.error());
    read_items_totals(c, cache, *items);
    const auto store = [&](const DbResult<std::int64_t>& up) -> Status {
        if (up) return {};
        if (db::storage_fault(up.error()) == db::StorageFault::NotWritable) {
            refused = up.error();
            return {};
        }
        return fail(AppError::from_sqlite(up.error()));
    };
    const auto counts = plan_budget_line_counts(*items);
    for (auto& item : *items) {
        if (!item.id) continue;
        const BudgetLineCount& n = counts.at(*item.id);
        const double actual = counted_actual(c, cache, item.account_id, n);
        const double variance = budget_line_variance(item.is_income.value_or(false), item.budgeted_amount, actual);
        BudgetItemFigures f{actual, variance, n.held_by, {}};
        for (const auto& e : n.elsewhere)
            f.counted_elsewhere.push_back(models::BudgetLinePart{e.line_id, e.part.start, e.part.end,
                                                                 e.part.class_id, e.part.location_id});
        out.items[*item.id] = std::move(f);
        const bool stale = actual != item.actual_amount || variance != item.variance;
        item.actual_amount = actual;
        item.variance = variance;
        if (!stale || refused) continue;
        if (auto s = store(c.execute("UPDATE budget_items SET actual_amount = ?1, variance = ?2, "
                                     "updated_at = datetime('now') WHERE id = ?3",
                                     actual, variance, *item.id));
            !s)
            return s;
    }
    const BudgetTotalsFigures totals = budget_totals(*items);
    out.budgets[budget_id] = totals;
    if (refused) return {};
    // Compared here rather than in the UPDATE's condition: books that may not
    // be written refuse every UPDATE, even one that would change no row.
    auto stored = c.query_optional(
        "SELECT total_budgeted IS ?1 AND total_spent IS ?2 FROM budgets WHERE id = ?3",
        [](db::Stmt& st) { return st.get_int64(0) != 0; }, totals.total_budgeted, totals.total_spent, budget_id);
    if (!stored) return fail(AppError::from_sqlite(stored.error()));
    if (!*stored || **stored) return {};  // no such budget, or its totals are current
    return store(c.execute(
        "UPDATE budgets SET total_budgeted = ?1, total_spent = ?2, updated_at = datetime('now') WHERE id = ?3",
        totals.total_budgeted, totals.total_spent, budget_id));
}

// The figures of the budgets, written where stale unless the books refuse
// the write (`refused`).
Result<CurrentBudgetFigures> sync_budgets(db::Connection& c, const std::vector<std::int64_t>& budget_ids,
                                          std::optional<DbError>& refused) {
    ActualsCache cache;  // budgets of one period share one read of the books
    CurrentBudgetFigures out;
    for (const std::int64_t id : budget_ids)
        if (auto s = sync_budget(c, cache, id, refused, out); !s) return fail(s.error());
    return out;
}

// Runs sync_budgets in one transaction (joining the caller's). When the
// books refuse the write, whatever the transaction did is rolled back (an
// own transaction) and the figures are given: nothing is written.
Result<CurrentBudgetFigures> sync_budgets_in_transaction(db::Database& db, const std::vector<std::int64_t>& ids) {
    std::optional<DbError> refused;
    std::optional<CurrentBudgetFigures> figures;
    auto done = db::with_transaction(db, [&](db::Connection& c) -> Result<CurrentBudgetFigures> {
        auto f = sync_budgets(c, ids, refused);
        if (!f) return f;
        if (!refused) return f;
        figures = std::move(*f);
        return fail(AppError::database("not written"));  // rolls back an own transaction
    });
    if (done) return done;
    if (refused && figures) return std::move(*figures);
    return done;
}

}  // namespace

void CurrentBudgetFigures::apply(models::Budget& budget) const {
    if (!budget.id) return;
    const auto found = budgets.find(*budget.id);
    if (found == budgets.end()) return;
    const BudgetTotalsFigures& f = found->second;
    budget.total_budgeted = f.total_budgeted;
    budget.total_spent = f.total_spent;
    budget.income_budgeted = f.income_budgeted;
    budget.income_earned = f.income_actual;
    budget.spending_budgeted = f.spending_budgeted;
    budget.spending_spent = f.spending_actual;
    budget.net_budgeted = f.income_budgeted - f.spending_budgeted;
    budget.net_actual = f.income_actual - f.spending_actual;
}

void CurrentBudgetFigures::apply(models::BudgetRow& row) const {
    const auto found = budgets.find(row.id);
    if (found == budgets.end()) return;
    const BudgetTotalsFigures& f = found->second;
    row.total_budgeted = f.total_budgeted;
    row.total_spent = f.total_spent;
    row.income_budgeted = f.income_budgeted;
    row.income_earned = f.income_actual;
    row.spending_budgeted = f.spending_budgeted;
    row.spending_spent = f.spending_actual;
    row.net_budgeted = f.income_budgeted - f.spending_budgeted;
    row.net_actual = f.income_actual - f.spending_actual;
    row.variance = f.variance;
    row.variance_percent = f.variance_percent;
}

void CurrentBudgetFigures::apply(models::BudgetItem& item) const {
    if (!item.id) return;
    const auto found = items.find(*item.id);
    if (found == items.end()) return;
    item.actual_amount = found->second.actual_amount;
    item.variance = found->second.variance;
    item.shares_spending_of = found->second.shares_spending_of;
    item.counted_elsewhere = found->second.counted_elsewhere;
}

BudgetHeadline budget_headline(const std::vector<BudgetLineFigures>& lines) {
    BudgetHeadline h;
    bool has_income = false;
    bool has_spending = false;
    for (const auto& l : lines) {
        if (l.is_income) {
            has_income = true;
            h.income_budgeted += l.budgeted;
            h.income_actual += l.actual;
        } else {
            has_spending = true;
            h.spending_budgeted += l.budgeted;
            h.spending_actual += l.actual;
        }
        h.variance += l.variance;
    }
    const bool mixed = has_income && has_spending;
    h.budgeted = mixed ? h.income_budgeted - h.spending_budgeted : h.income_budgeted + h.spending_budgeted;
    h.actual = mixed ? h.income_actual - h.spending_actual : h.income_actual + h.spending_actual;
    const double magnitude = std::fabs(h.budgeted);
    h.variance_percent = magnitude > kBudgetPercentFloor ? h.variance / magnitude * 100.0 : 0.0;
    return h;
}

BudgetTotalsFigures budget_totals(const std::vector<models::BudgetItem>& items) {
    const bool any_spending = std::ranges::any_of(items, [](const auto& i) { return !i.is_income.value_or(false); });
    BudgetTotalsFigures t;
    std::vector<BudgetLineFigures> lines;
    for (const auto& i : items) {
        lines.push_back({i.is_income.value_or(false), i.budgeted_amount, i.actual_amount, i.variance});
        if (i.is_income.value_or(false) == any_spending) continue;  // counted: spending lines when there are any
        t.total_budgeted += i.budgeted_amount;
        t.total_spent += i.actual_amount;
    }
    const auto h = budget_headline(lines);
    t.variance = h.variance;
    t.headline_budgeted = h.budgeted;
    t.headline_actual = h.actual;
    t.variance_percent = h.variance_percent;
    t.income_budgeted = h.income_budgeted;
    t.income_actual = h.income_actual;
    t.spending_budgeted = h.spending_budgeted;
    t.spending_actual = h.spending_actual;
    return t;
}

Result<CurrentBudgetFigures> bring_budget_actuals_current(db::Connection& c,
                                                          const std::vector<std::int64_t>& budget_ids) {
    std::optional<DbError> refused;
    return sync_budgets(c, budget_ids, refused);
}

Result<CurrentBudgetFigures> bring_budget_actuals_current(db::Database& db,
                                                          const std::vector<std::int64_t>& budget_ids) {
    if (budget_ids.empty()) return CurrentBudgetFigures{};
    return sync_budgets_in_transaction(db, budget_ids);
}

double account_activity(db::Database& db, std::int64_t account_id, std::optional<std::int64_t> class_id,
                        std::optional<std::int64_t> location_id, std::string_view start, std::string_view end) {
    auto g = db::lock_connection(db);
    ActualsCache cache;
    return cached_activity(g.conn(), cache, account_id, class_id, location_id, start, end);
}

Result<double> account_actual_amount(db::Database& db, std::int64_t account_id, std::string_view start,
                                     std::string_view end) {
    if (auto r = check_read_date(start, "Start date"); !r) return fail(r.error());
    if (auto r = check_read_date(end, "End date"); !r) return fail(r.error());
    if (auto r = require_dates_in_order(start, end, "The period"); !r) return fail(r.error());
    auto g = db::lock_connection(db);
    if (auto r = db::require_row(g.conn(), "accounts", account_id, "Account"); !r) return fail(r.error());
    ActualsCache cache;
    return cached_activity(g.conn(), cache, account_id, std::nullopt, std::nullopt, start, end);
}

Status recompute_budget_actuals(db::Database& db, std::int64_t budget_id) {
    // An asked-for write: on books that may not be written it is refused in
    // the words every refused write has (a stale budget), while the readers
    // still show the current figures.
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        std::optional<DbError> refused;
        auto f = sync_budgets(c, {budget_id}, refused);
        if (!f) return fail(f.error());
        if (refused) return fail(AppError::from_sqlite(*refused));
        return {};
    });
}

double item_actual_amount(db::Connection& c, const models::BudgetItem& item) {
    ActualsCache cache;
    return cached_activity(c, cache, item.account_id, item.class_id, item.location_id, item.period_start,
                           item.period_end);
}

Result<models::BudgetVsActual> budget_vs_actual(db::Database& db, std::int64_t budget_id) {
    auto g = db::lock_connection(db);
    CurrentBudgetFigures figures;
    auto budget = load_budget(db, budget_id, figures);  // brings the items current first
    if (!budget) return fail(budget.error());
    std::map<std::int64_t, double> actuals;
    for (const auto& [item_id, f] : figures.items) actuals[item_id] = f.actual_amount;
    auto lines = repo::budget_vs_actual_lines(g.conn(), budget_id, actuals);
    if (!lines) return fail(lines.error());
    models::BudgetVsActual r;
    r.budget_id = budget_id;
    r.budget_name = budget->name;
    r.fiscal_year = budget->fiscal_year;
    r.start_date = budget->start_date;
    r.end_date = budget->end_date;
    std::vector<BudgetLineFigures> figures_of_lines;
    for (const auto& l : *lines)
        figures_of_lines.push_back({l.is_income, l.budgeted_amount, l.actual_amount, l.variance});
    const auto h = budget_headline(figures_of_lines);
    r.income_budgeted = h.income_budgeted;
    r.income_actual = h.income_actual;
    r.spending_budgeted = h.spending_budgeted;
    r.spending_actual = h.spending_actual;
    r.total_budgeted = h.budgeted;
    r.total_actual = h.actual;
    r.total_variance = h.variance;
    r.total_variance_percent = h.variance_percent;
    r.items = std::move(*lines);
    return r;
}

}  // namespace qv::ledger
