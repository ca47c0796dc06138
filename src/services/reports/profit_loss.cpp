/*
 * Turns account totals into a profit and loss statement: each account is classed as income,
 * expense or neither, listed by its normal-side amount, and the section totals give the net
 * income. The filling step reads nothing from the database, so it also serves callers that bring
 * their own totals.
 */
#include "services/reports/profit_loss.hpp"

#include "db/connection.hpp"
#include "services/reports/statement_amounts.hpp"
#include "util/money.hpp"

namespace qv::reports {

bool is_cash_basis(const std::optional<std::string>& basis) { return basis && *basis == "cash"; }

void fill_profit_loss_sections(models::ProfitLossReport& report, const std::vector<repo::AccountTotals>& totals) {
    for (const auto& t : totals) {
        const StatementSection section = profit_loss_section(t.category, t.account_type_id);
        if (section == StatementSection::Income) append_statement_line(report.revenue, t, normal_side_cents(t));
        else if (is_expense_section(section)) append_statement_line(report.expenses, t, normal_side_cents(t));
    }
    report.total_revenue = statement_lines_total(report.revenue);
    report.total_expenses = statement_lines_total(report.expenses);
    // Taken in whole cents: 0.30 less 0.10 is 30 - 10 = 20 cents, exactly 0.20, where subtracting
    // the doubles gives 0.19999999999999998.
    report.net_income = from_cents(to_cents(report.total_revenue) - to_cents(report.total_expenses));
}

Result<models::ProfitLossReport> compute_accrual_profit_loss(db::Database& db, std::string_view start_date,
                                                             std::string_view end_date) {
    models::ProfitLossReport report;
    report.start_date = std::string(start_date);
    report.end_date = std::string(end_date);
    report.basis = "accrual";
    // Returns before the lock is taken; dates and basis are already set, so the empty statement
    // still carries them.
    if (start_date > end_date) return report;
    auto g = db::lock_connection(db);
    auto totals = repo::account_totals(g.conn(), start_date, end_date);
    if (!totals) return fail(totals.error());
    fill_profit_loss_sections(report, *totals);
    return report;
}

}  // namespace qv::reports
