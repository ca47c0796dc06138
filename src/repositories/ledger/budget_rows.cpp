/*
 * Reads budgets, their items, their alerts and the budget-against-actual lines out of SQL rows
 * into model structs. Each list function runs one query on the caller's connection and hands every
 * row to a reader that picks columns by position, so a SELECT list and its reader must change
 * together. Figures that depend on the kind of account are worked out here rather than in SQL,
 * with a positive variance meaning favourable. Nothing is written back: actual amounts passed in
 * by the caller replace stored ones only in the returned lines.
 */
#include "repositories/ledger/budget_rows.hpp"

#include "db/connection.hpp"
#include "repositories/rows/built_query.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// Position of is_income in kItemsSql, counted from 0. Adding or removing a column before it there
// means changing this number too.
constexpr int kIsIncomeColumn = 17;
constexpr double kOverBudgetTolerance = 0.005;

// The left joins keep an item whose account, class or location row is missing, with NULL in the
// joined columns. is_income is NULL as well when the account or its type can't be found, which is
// why it is read as an optional flag.
constexpr std::string_view kItemsSql =
    "SELECT bi.id, bi.budget_id, bi.account_id, bi.class_id, bi.location_id, bi.period_start, bi.period_end, "
    "bi.budgeted_amount, bi.actual_amount, bi.variance, bi.notes, bi.created_at, bi.updated_at, "
    "a.account_number, a.name as account_name, c.name as class_name, l.name as location_name, "
    "(SELECT at.category = 'revenue' FROM account_types at WHERE at.id = a.account_type_id) as is_income "
    "FROM budget_items bi LEFT JOIN accounts a ON a.id = bi.account_id "
    "LEFT JOIN classes c ON c.id = bi.class_id LEFT JOIN locations l ON l.id = bi.location_id "
    "WHERE bi.budget_id = ?1 ORDER BY a.account_number";

// An alert tied to no budget item still comes back, without an account name, because the name is
// reached through the item.
constexpr std::string_view kAlertsSql =
    "SELECT ba.id, ba.budget_id, ba.budget_item_id, ba.alert_type, ba.threshold_percent, ba.is_enabled, "
    "ba.last_triggered_at, ba.created_at, b.name as budget_name, a.name as account_name "
    "FROM budget_alerts ba LEFT JOIN budgets b ON b.id = ba.budget_id "
    "LEFT JOIN budget_items bi ON bi.id = ba.budget_item_id LEFT JOIN accounts a ON a.id = bi.account_id "
    "WHERE ba.budget_id = ?1 ORDER BY ba.created_at";

// Inner joins here, unlike kItemsSql: an item without an account or account type is left out,
// since its category decides the sign of the variance. bi.id comes last and serves only as the
// lookup key in budget_vs_actual_lines.
constexpr std::string_view kVsActualSql =
    "SELECT bi.account_id, a.account_number, a.name, at.category, bi.budgeted_amount, bi.actual_amount, bi.id "
    "FROM budget_items bi JOIN accounts a ON bi.account_id = a.id JOIN account_types at ON a.account_type_id = at.id "
    "WHERE bi.budget_id = ?1 ORDER BY a.account_number";

// The line's variance (favourable side), percent and over-budget flag from
// its budgeted and actual amounts and category.
void derive_vs_actual_figures(models::BudgetVsActualItem& l) {
    l.is_income = l.account_category == "revenue";
    // Budgeted 1000 and actual 1200 give +200 (20 percent) for revenue, but -200 (-20 percent,
    // over budget) for any other category.
    l.variance = l.is_income ? l.actual_amount - l.budgeted_amount : l.budgeted_amount - l.actual_amount;
    l.variance_percent = l.budgeted_amount > 0.0 ? l.variance / l.budgeted_amount * 100.0 : 0.0;
    // For revenue this flag means that income fell short of the budget by more than the tolerance.
    l.is_over_budget = l.variance < -kOverBudgetTolerance;
}

}  // namespace

// A zero or negative budget yields 0 instead of a division by zero or a percentage with its sign
// turned round.
double budget_variance_percent(double variance, double total_budgeted) {
    return total_budgeted > 0.0 ? variance / total_budgeted * 100.0 : 0.0;
}

// Expects the column order of the SELECT in list_budgets, where item_count is column 9 and
// variance column 10.
DbResult<models::BudgetRow> read_budget_summary_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::BudgetRow b;
    b.total_budgeted = r.real(7);
    b.total_spent = r.real(8);
    b.variance = r.real(10);
    // Needs the variance and the budgeted total read above, so those reads have to stay ahead of
    // it.
    b.variance_percent = budget_variance_percent(b.variance, b.total_budgeted);
    b.id = r.integer(0);
    b.name = r.text(1);
    b.fiscal_year = r.int32(2);
    b.start_date = r.text(3);
    b.end_date = r.text(4);
    b.budget_type = r.text(5);
    b.status = r.text(6);
    b.item_count = r.int32(9);
    return r.finish(std::move(b));
}

// Reads just the is_income column of a kItemsSql row, empty when it is NULL.
DbResult<std::optional<bool>> read_is_income_flag(const db::Stmt& st) {
    return rows::read_opt_nonzero_flag(st, kIsIncomeColumn);
}

DbResult<models::BudgetItem> read_budget_item_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::BudgetItem i;
    i.id = r.integer(0);
    i.budget_id = r.integer(1);
    i.account_id = r.integer(2);
    i.class_id = r.opt_integer(3);
    i.location_id = r.opt_integer(4);
    i.period_start = r.text(5);
    i.period_end = r.text(6);
    i.budgeted_amount = r.real(7);
    i.actual_amount = r.real(8);
    i.variance = r.real(9);
    i.notes = r.opt_text(10);
    i.created_at = r.opt_text(11);
    i.updated_at = r.opt_text(12);
    i.account_number = r.opt_text(13);
    i.account_name = r.opt_text(14);
    i.class_name = r.opt_text(15);
    i.location_name = r.opt_text(16);
    i.is_income = r.opt_nonzero_flag(kIsIncomeColumn);
    return r.finish(std::move(i));
}

DbResult<models::BudgetAlert> read_budget_alert_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::BudgetAlert a;
    a.id = r.integer(0);
    a.budget_id = r.integer(1);
    a.budget_item_id = r.opt_integer(2);
    a.alert_type = r.text(3);
    a.threshold_percent = r.real(4);
    a.is_enabled = r.int32_is_one(5);
    a.last_triggered_at = r.opt_text(6);
    a.created_at = r.opt_text(7);
    a.budget_name = r.opt_text(8);
    a.account_name = r.opt_text(9);
    return r.finish(std::move(a));
}

// The figures come from the stored actual amount; budget_vs_actual_lines derives them again when
// it has a newer one.
DbResult<models::BudgetVsActualItem> read_budget_vs_actual_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::BudgetVsActualItem l;
    l.account_category = r.text(3);
    l.budgeted_amount = r.real(4);
    l.actual_amount = r.real(5);
    derive_vs_actual_figures(l);
    l.account_id = r.integer(0);
    l.account_number = r.text(1);
    l.account_name = r.text(2);
    return r.finish(std::move(l));
}

DbResult<std::int32_t> read_budget_fiscal_year_row(const db::Stmt& st) { return rows::read_int32(st, 0); }

Result<std::vector<models::BudgetRow>> list_budgets(db::Connection& conn, const models::BudgetFilter& filter) {
    // WHERE 1=1 lets each optional filter below start with AND, whichever of them are set.
    // COALESCE makes the variance of a budget without items 0 rather than NULL.
    rows::BuiltQuery q(
        "SELECT b.id, b.name, b.fiscal_year, b.start_date, b.end_date, b.budget_type, b.status, b.total_budgeted, "
        "b.total_spent, (SELECT COUNT(*) FROM budget_items WHERE budget_id = b.id) as item_count, "
        "(SELECT COALESCE(SUM(variance), 0) FROM budget_items WHERE budget_id = b.id) as variance "
        "FROM budgets b WHERE 1=1");
    if (filter.fiscal_year) q.add(" AND b.fiscal_year = ?", std::int64_t{*filter.fiscal_year});
    if (filter.budget_type) q.add(" AND b.budget_type = ?", *filter.budget_type);
    if (filter.status) q.add(" AND b.status = ?", *filter.status);
    if (filter.search) {
        q.add(" AND b.name LIKE ?", rows::literal_like_pattern(*filter.search, true));
        // Has to follow the LIKE term directly, as it names the backslash as the escape character
        // of that pattern.
        q.append(" ESCAPE '\\'");
    }
    q.append(" ORDER BY b.fiscal_year DESC, b.start_date DESC");
    return rows::mapped(q.query_all(conn, read_budget_summary_row));
}

Result<std::vector<models::BudgetItem>> list_budget_items(db::Connection& conn, std::int64_t budget_id) {
    return rows::mapped(conn.query_all(kItemsSql, read_budget_item_row, budget_id));
}

Result<std::vector<models::BudgetAlert>> list_budget_alerts(db::Connection& conn, std::int64_t budget_id) {
    return rows::mapped(conn.query_all(kAlertsSql, read_budget_alert_row, budget_id));
}

// actual_by_item maps a budget item's id, not its account's id, to the actual amount to show, so
// two items on one account can differ.
Result<std::vector<models::BudgetVsActualItem>> budget_vs_actual_lines(
    db::Connection& conn, std::int64_t budget_id, const std::map<std::int64_t, double>& actual_by_item) {
    return rows::mapped(conn.query_all(
        kVsActualSql,
        [&](const db::Stmt& st) -> DbResult<models::BudgetVsActualItem> {
            auto l = read_budget_vs_actual_row(st);
            if (!l) return l;
            const auto current = actual_by_item.find(st.get_int64(6));
            // An item absent from the map keeps its stored actual amount and the figures already
            // derived from it.
            if (current == actual_by_item.end()) return l;
            l->actual_amount = current->second;
            // The variance, percent and flag still reflect the stored amount at this point. With
            // 500 budgeted for an expense, replacing a stored 400 by 650 moves the variance from
            // 100 to -150 and sets the over-budget flag.
            derive_vs_actual_figures(*l);
            return l;
        },
        budget_id));
}

Result<std::vector<std::int32_t>> list_budget_fiscal_years(db::Connection& conn) {
    return rows::mapped(
        conn.query_all("SELECT DISTINCT fiscal_year FROM budgets ORDER BY fiscal_year DESC", read_budget_fiscal_year_row));
}

}  // namespace qv::repo
