// The dashboard chart: twelve months of revenue and expenses, and the
// receivables and payables by age (see dashboard.hpp).
#include <cstdio>
#include <string>

#include "db/connection.hpp"
#include "models/ledger/dashboard.hpp"
#include "models/reports/financial_statements.hpp"
#include "repositories/ledger/dashboard_open_rows.hpp"
#include "repositories/ledger/month_totals_rows.hpp"
#include "services/ledger/dashboard.hpp"
#include "services/reports/cash_basis.hpp"
#include "util/dates.hpp"

namespace qv::ledger {

namespace {

constexpr int kChartMonths = 12;

// One side's open amounts by age as of today, from its open documents and
// credits (what its aging report holds then); zeros when they cannot be
// read, with one line on standard error.
models::AgingTotals chart_aging(db::Database& db, bool receivables, std::string_view today) {
    auto g = db::lock_connection(db);
    auto groups = receivables ? repo::read_open_invoice_due_groups(g.conn(), today)
                              : repo::read_open_bill_due_groups(g.conn(), today);
    auto credits = receivables ? repo::read_open_customer_credit_cents(g.conn(), today)
                               : repo::read_open_vendor_credit_cents(g.conn(), today);
    if (!groups || !credits) {
        std::fprintf(stderr, "dashboard: %s aging unavailable: %s\n", receivables ? "receivables" : "payables",
                     (!groups ? groups.error() : credits.error()).message.c_str());
        return {};
    }
    return repo::open_aging_totals(*groups, *credits, today);
}

struct ChartMonth {
    std::string first;
    std::string last;
};

// The twelve months ending with today's, oldest first.
Result<std::vector<ChartMonth>> chart_months(std::string_view today) {
    const auto day = dates::parse_civil_date(today);
    if (!day) return fail(AppError::validation("Today's date could not be read"));
    std::vector<ChartMonth> out;
    for (int back = kChartMonths - 1; back >= 0; --back) {
        const auto last = dates::month_end_after(*day, -back);
        if (!last) return fail(AppError::validation("Today's date could not be read"));
        dates::CivilDate first = *last;
        first.day = 1;
        out.push_back({dates::format_civil_date(first), dates::format_civil_date(*last)});
    }
    return out;
}

// Revenue (credit - debit of revenue accounts) and expenses (debit - credit
// of expense accounts) of every month, from one read of the month totals.
Status fill_accrual_months(db::Connection& c, std::vector<models::MonthlyRevenueExpenses>& months) {
    auto totals = repo::category_month_totals(c, months.front().month, months.back().month);
    if (!totals) return fail(totals.error());
    for (const auto& t : *totals) {
        for (auto& m : months) {
            if (m.month != t.month) continue;
            if (t.category == "revenue") m.revenue += t.credit_total - t.debit_total;
            else if (t.category == "expense") m.expenses += t.debit_total - t.credit_total;
        }
    }
    return {};
}

}  // namespace

Result<models::DashboardChartData> compute_dashboard_chart(db::Database& db, bool cash_basis,
                                                           std::string_view today) {
    auto months = chart_months(today);
    if (!months) return fail(months.error());
    models::DashboardChartData out;
    for (const auto& m : *months) out.revenue_expenses.push_back({m.first.substr(0, 7), 0.0, 0.0, 0.0});
    if (cash_basis) {
        for (std::size_t i = 0; i < months->size(); ++i) {
            auto pl = reports::compute_profit_loss(db, (*months)[i].first, (*months)[i].last);
            if (!pl) return fail(pl.error());
            out.revenue_expenses[i].revenue = pl->total_revenue;
            out.revenue_expenses[i].expenses = pl->total_expenses;
        }
    } else {
        auto g = db::lock_connection(db);
        if (auto filled = fill_accrual_months(g.conn(), out.revenue_expenses); !filled) return fail(filled.error());
    }
    for (auto& m : out.revenue_expenses) m.net = m.revenue - m.expenses;
    out.ar_aging = chart_aging(db, true, today);
    out.ap_aging = chart_aging(db, false, today);
    return out;
}

}  // namespace qv::ledger
