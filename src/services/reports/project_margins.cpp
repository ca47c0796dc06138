#include <algorithm>
#include <string>
#include <utility>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "db/posted_lines.hpp"
#include "repositories/ledger/home_amount_sql.hpp"
#include "repositories/projects/time_rate.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/reports/management_reports.hpp"
#include "util/money.hpp"

namespace qv::reports {

namespace {

// (sum, count) of one of the project's document kinds.
struct PmSumCount {
    double sum = 0.0;
    std::int64_t count = 0;
};

DbResult<PmSumCount> pm_read_sum_count(const db::Stmt& st) {
    rows::RowReader r(st);
    PmSumCount v;
    v.sum = r.real(0);
    v.count = r.integer(1);
    return r.finish(v);
}

DbResult<double> pm_read_real(const db::Stmt& st) { return rows::read_real(st, 0); }

// A project's income and costs in the home currency as the ledger holds them.
// Income: the net credit its invoices' sales entries (source 'invoice') put on
// income accounts, each line as posted at the invoice's rate (sales tax is a
// liability, not income; a discount posted against income lessens it); a
// draft has no entry, a void is left out. Costs: each bill's total at its
// rate, rounded to cents, as its entry credits payables.
constexpr std::string_view kPmProjectIncomeSql =
    "SELECT COALESCE(SUM((SELECT COALESCE(SUM(l.credit_amount - l.debit_amount), 0) FROM journal_entries je "
    "JOIN journal_entry_lines l ON l.journal_entry_id = je.id JOIN accounts a ON a.id = l.account_id "
    "JOIN account_types at ON at.id = a.account_type_id WHERE je.source_type = 'invoice' AND je.source_id = i.id "
    "AND " QV_SQL_ENTRY_POSTED(je) " AND at.category = 'revenue')), 0), COUNT(*) FROM invoices i "
    "WHERE i.project_id = ?1 AND i.status NOT IN ('void', 'draft')";
constexpr std::string_view kPmProjectCostsSql =
    "SELECT COALESCE(SUM(" QV_HOME_AMOUNT_SQL("b.total", "b") "), 0), COUNT(*) FROM bills b "
    "WHERE b.project_id = ?1 AND b.status NOT IN ('void', 'draft')";

// What a line sold for, in the home currency: its net (the line total less
// its sales tax, which is the state's money, not revenue), less its share of
// the invoice's discount (the discount over the invoice's subtotal, so the
// shares of one invoice add up to its discount), at the invoice's exchange
// rate. Freight is not a line's.
#define QV_PM_LINE_REVENUE                                                                                     \
    "((li.line_total - COALESCE(li.tax_amount, 0)) * (1 - CASE WHEN i.subtotal <> 0 THEN "                     \
    "COALESCE(i.discount_amount, 0) / i.subtotal ELSE 0 END) * "                                               \
    "CASE WHEN i.exchange_rate > 0 THEN i.exchange_rate ELSE 1 END)"

// A project's draft invoices: what their lines sell for (QV_PM_LINE_REVENUE)
// and how many there are.
constexpr std::string_view kPmProjectDraftsSql =
    "SELECT COALESCE(SUM(" QV_PM_LINE_REVENUE "), 0), COUNT(DISTINCT i.id) FROM invoices i "
    "LEFT JOIN invoice_line_items li ON li.invoice_id = i.id WHERE i.project_id = ?1 AND i.status = 'draft'";

// A product without a cost price reads as costing 0: its revenue stays in
// the report.
constexpr std::string_view kPmProductsSql =
    "SELECT p.id, p.sku, p.name, COALESCE(p.cost_price, 0), SUM(li.quantity), SUM(" QV_PM_LINE_REVENUE "), "
    "SUM(li.quantity * COALESCE(p.cost_price, 0)) FROM invoice_line_items li "
    "JOIN invoices i ON i.id = li.invoice_id JOIN products p ON p.id = li.product_id "
    "WHERE i.invoice_date >= ?1 AND i.invoice_date <= ?2 AND i.status NOT IN ('draft', 'void') "
    "GROUP BY p.id ORDER BY SUM(" QV_PM_LINE_REVENUE ") - SUM(li.quantity * COALESCE(p.cost_price, 0)) DESC";

constexpr std::string_view kPmServicesSql =
    "SELECT s.id, s.code, s.name, 0, SUM(li.quantity), SUM(" QV_PM_LINE_REVENUE "), 0 FROM invoice_line_items li "
    "JOIN invoices i ON i.id = li.invoice_id JOIN services s ON s.id = li.service_id "
    "WHERE i.invoice_date >= ?1 AND i.invoice_date <= ?2 AND i.status NOT IN ('draft', 'void') "
    "GROUP BY s.id ORDER BY SUM(" QV_PM_LINE_REVENUE ") DESC";
#undef QV_PM_LINE_REVENUE

DbResult<models::MarginLine> pm_read_margin_line(const db::Stmt& st, bool product) {
    rows::RowReader r(st);
    models::MarginLine m;
    m.id = r.integer(0);
    m.sku_or_code = r.opt_text(1);
    m.name = r.text(2);
    m.unit_cost = r.real(3);
    m.units_sold = r.real(4);
    m.total_revenue = r.real(5);
    m.total_cost = r.real(6);
    m.gross_profit = m.total_revenue - m.total_cost;
    if (product) m.profit_margin_pct = m.total_revenue > 0 ? m.gross_profit / m.total_revenue * 100.0 : 0.0;
    else m.profit_margin_pct = 100.0;
    m.item_type = product ? "product" : "service";
    return r.finish(std::move(m));
}

}  // namespace

Result<models::ProjectProfitability> compute_project_profitability(db::Database& db, std::int64_t project_id) {
    auto g = db::lock_connection(db);
    auto& conn = g.conn();
    models::ProjectProfitability r;
    r.project_id = project_id;
    auto name = conn.query_row("SELECT name FROM projects WHERE id = ?1",
                               [](const db::Stmt& st) { return rows::read_text(st, 0); }, project_id);
    if (!name) return fail(db::not_found_or_error(name.error(), "Project", project_id));
    r.project_name = std::move(*name);

    auto income = rows::mapped(conn.query_row(kPmProjectIncomeSql, &pm_read_sum_count, project_id));
    if (!income) return fail(income.error());
    auto costs = rows::mapped(conn.query_row(kPmProjectCostsSql, &pm_read_sum_count, project_id));
    if (!costs) return fail(costs.error());
    auto drafts = rows::mapped(conn.query_row(kPmProjectDraftsSql, &pm_read_sum_count, project_id));
    if (!drafts) return fail(drafts.error());
    const std::string unbilled_sql = "SELECT COALESCE(SUM((t.duration_minutes / 60.0) * " +
                                     std::string(repo::kTimeEntryRateSql) +
                                     "), 0) FROM time_entries t WHERE t.project_id = ?1 AND t.is_billable = 1 "
                                     "AND t.is_billed = 0";
    auto unbilled = rows::mapped(conn.query_row(unbilled_sql, &pm_read_real, project_id));
    if (!unbilled) return fail(unbilled.error());
    r.income = round_cents(income->sum);
    r.invoice_count = income->count;
    r.costs = round_cents(costs->sum);
    r.bill_count = costs->count;
    r.profit = from_cents(to_cents(r.income) - to_cents(r.costs));
    r.unbilled_time = *unbilled;
    r.draft_invoices = round_cents(drafts->sum);
    r.draft_invoice_count = drafts->count;
    return r;
}

Result<models::ProfitMarginReport> compute_profit_margins(db::Database& db, std::string_view start_date,
                                                          std::string_view end_date) {
    auto g = db::lock_connection(db);
    auto& conn = g.conn();
    auto products = rows::mapped(conn.query_all(
        kPmProductsSql, [](const db::Stmt& st) { return pm_read_margin_line(st, true); }, start_date, end_date));
    if (!products) return fail(products.error());
    auto services = rows::mapped(conn.query_all(
        kPmServicesSql, [](const db::Stmt& st) { return pm_read_margin_line(st, false); }, start_date, end_date));
    if (!services) return fail(services.error());
    models::ProfitMarginReport r;
    r.start_date = std::string(start_date);
    r.end_date = std::string(end_date);
    r.products = std::move(*products);
    r.services = std::move(*services);
    for (const auto* list : {&r.products, &r.services})
        for (const auto& m : *list) {
            r.total_revenue += m.total_revenue;
            r.total_cost += m.total_cost;
            r.total_profit += m.gross_profit;
        }
    r.overall_margin_pct = r.total_revenue > 0 ? r.total_profit / r.total_revenue * 100.0 : 0.0;
    return r;
}

}  // namespace qv::reports
