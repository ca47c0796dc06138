#include "services/ledger/dashboard.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "db/connection.hpp"
#include "models/ledger/dashboard.hpp"
#include "models/reports/financial_statements.hpp"
#include "repositories/ledger/account_totals_rows.hpp"
#include "repositories/ledger/home_amount_sql.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/sales/invoice_status_sql.hpp"
#include "services/ledger/default_accounts.hpp"
#include "services/reports/cash_basis.hpp"
#include "services/reports/profit_loss.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"

namespace qv::ledger {

namespace {

constexpr std::int32_t kDashboardFallbackYear = 2026;

// ?1 is today wherever a query compares a due date. Each document counts at
// what it leaves open at home as its postings have it, rounded to cents once
// (repositories/ledger/home_amount_sql.hpp), as the agings and the lists
// take it; never its own balance times its rate summed unrounded.
// The overdue invoices are those the invoice list shows overdue today (the
// one overdue rule, repositories/sales/invoice_status_sql.hpp).
const std::string kStatsRealSql[] = {
    "SELECT COALESCE(SUM(" QV_INVOICE_HOME_OPEN_SQL("invoices") "), 0) FROM invoices WHERE " +
        repo::invoice_status_as_of_sql("", "?1") + " = 'overdue'",
    "SELECT COALESCE(SUM(" QV_BILL_HOME_OPEN_SQL("bills") "), 0) FROM bills "
    "WHERE status NOT IN ('paid', 'void') AND due_date < ?1",
};
// The open documents at home, whatever their due date.
constexpr std::string_view kOpenInvoicesSql =
    "SELECT COALESCE(SUM(" QV_INVOICE_HOME_OPEN_SQL("invoices") "), 0) FROM invoices "
    "WHERE status NOT IN ('paid', 'void', 'draft')";
constexpr std::string_view kOpenBillsSql =
    "SELECT COALESCE(SUM(" QV_BILL_HOME_OPEN_SQL("bills") "), 0) FROM bills WHERE status NOT IN ('paid', 'void')";
// The open documents falling due after the day ?1, at home.
constexpr std::string_view kLaterInvoicesSql =
    "SELECT COALESCE(SUM(" QV_INVOICE_HOME_OPEN_SQL("invoices") "), 0) FROM invoices "
    "WHERE status NOT IN ('paid', 'void', 'draft') AND due_date > ?1";
constexpr std::string_view kLaterBillsSql =
    "SELECT COALESCE(SUM(" QV_BILL_HOME_OPEN_SQL("bills") "), 0) FROM bills "
    "WHERE status NOT IN ('paid', 'void') AND due_date > ?1";

// The overdue part of an outstanding balance (cents): the overdue documents'
// sum, within 0 and the balance (open credits settle overdue documents first).
std::int64_t overdue_part(std::int64_t outstanding, std::int64_t overdue) {
    return std::clamp<std::int64_t>(overdue, 0, std::max<std::int64_t>(outstanding, 0));
}

// A window's expected figure (cents): what is outstanding and not overdue,
// less what falls due after the window, never below 0 unless the rest is.
std::int64_t window_part(std::int64_t outstanding, std::int64_t overdue, std::int64_t later) {
    const std::int64_t rest = outstanding - overdue;
    return rest - std::min(later, std::max<std::int64_t>(rest, 0));
}
constexpr std::string_view kStatsCountSql[] = {
    "SELECT COUNT(*) FROM customers WHERE is_active = 1",
    "SELECT COUNT(*) FROM vendors WHERE is_active = 1",
    "SELECT COUNT(*) FROM invoices WHERE status NOT IN ('paid', 'void', 'draft')",
    "SELECT COUNT(*) FROM bills WHERE status NOT IN ('paid', 'void')",
};

std::int32_t dashboard_year_of(std::string_view today) {
    auto d = dates::parse_civil_date(today);
    return d ? d->year : kDashboardFallbackYear;
}

// One figure's failure: a line on standard error naming it, so a damaged
// file does not pass for an empty company.
void report_dashboard_figure(std::string_view figure, std::string_view error) {
    std::fprintf(stderr, "dashboard: %.*s unavailable: %.*s\n", static_cast<int>(figure.size()), figure.data(),
                 static_cast<int>(error.size()), error.data());
}

// A one-value query (its ?1, when it has one, is today); 0 when it fails.
double dashboard_real(db::Connection& c, std::string_view figure, std::string_view sql, std::string_view today) {
    auto st = c.prepare(sql);
    if (!st) return report_dashboard_figure(figure, st.error().message), 0.0;
    if (sql.find("?1") != std::string_view::npos)
        if (auto b = st->bind(1, today); !b) return report_dashboard_figure(figure, b.error().message), 0.0;
    auto has = st->step();
    if (!has) return report_dashboard_figure(figure, has.error().message), 0.0;
    if (!*has || st->is_null(0)) return 0.0;
    return st->get_double(0);
}

// The receivables (1100) and payables (2000) control accounts' balances over
// every journal line, on their normal sides, in cents: what the trial balance
// and balance sheet hold, open credits, prepayments and write-offs included.
// A side whose account or totals cannot be read is reported and reads none.
struct ControlBalances {
    std::optional<std::int64_t> receivable_cents;
    std::optional<std::int64_t> payable_cents;
};

ControlBalances control_balances(db::Database& db, db::Connection& c) {
    ControlBalances out;
    auto totals = repo::account_totals(c, std::nullopt, "9999-12-31");
    if (!totals) {
        report_dashboard_figure("accounts receivable and payable", format_app_error(totals.error()));
        return out;
    }
    const auto balance_of = [&](std::string_view figure, std::string_view number,
                                int sign) -> std::optional<std::int64_t> {
        auto id = find_default_account_id(db, number);
        if (!id) return report_dashboard_figure(figure, format_app_error(id.error())), std::nullopt;
        for (const auto& t : *totals)
            if (t.account_id == *id) return sign * (to_cents(t.debit_total) - to_cents(t.credit_total));
        return 0;
    };
    out.receivable_cents = balance_of("accounts receivable", "1100", 1);
    out.payable_cents = balance_of("accounts payable", "2000", -1);
    return out;
}

// One side's outstanding balance and its overdue part, in cents. The
// outstanding figure is the control account's balance; when that cannot be
// read, the open documents' (so the overdue part stays within what is known).
struct SideFigures {
    std::int64_t outstanding = 0;
    std::int64_t overdue = 0;
};

SideFigures side_figures(db::Connection& c, std::optional<std::int64_t> control, std::string_view open_sql,
                         std::string_view overdue_figure, std::string_view overdue_sql, std::string_view today) {
    SideFigures f;
    f.outstanding = control ? *control : to_cents(dashboard_real(c, "open documents", open_sql, today));
    f.overdue = overdue_part(f.outstanding, to_cents(dashboard_real(c, overdue_figure, overdue_sql, today)));
    return f;
}

SideFigures receivable_figures(db::Connection& c, const ControlBalances& control, std::string_view today) {
    return side_figures(c, control.receivable_cents, kOpenInvoicesSql, "overdue receivables", kStatsRealSql[0],
                        today);
}

SideFigures payable_figures(db::Connection& c, const ControlBalances& control, std::string_view today) {
    return side_figures(c, control.payable_cents, kOpenBillsSql, "overdue payables", kStatsRealSql[1], today);
}

std::int64_t dashboard_count(db::Connection& c, std::string_view figure, std::string_view sql) {
    auto r = c.query_optional(sql, [](db::Stmt& st) { return st.get_int64(0); });
    if (!r) return report_dashboard_figure(figure, r.error().message), 0;
    return *r ? **r : 0;
}

// The currency of document `a`'s own figures: its code, the home currency's
// (company_settings, "USD" when blank) when it has none.
#define QV_ACTIVITY_CURRENCY_SQL(a)                                                                   \
    "COALESCE(NULLIF(TRIM(" a ".currency_code), ''), (SELECT COALESCE(NULLIF(TRIM(currency_code), ''), " \
    "'USD') FROM company_settings WHERE id = 1), 'USD')"

// The customer's name of the activity list: the company name, else first and
// last name, else "Customer".
std::string activity_customer_name(const std::optional<std::string>& company, const std::optional<std::string>& first,
                                   const std::optional<std::string>& last) {
    auto trimmed = [](std::string s) {
        const auto b = s.find_first_not_of(" \t\r\n");
        if (b == std::string::npos) return std::string();
        const auto e = s.find_last_not_of(" \t\r\n");
        return s.substr(b, e - b + 1);
    };
    if (auto c = trimmed(company.value_or("")); !c.empty()) return c;
    if (auto n = trimmed(first.value_or("") + " " + last.value_or("")); !n.empty()) return n;
    return "Customer";
}

DbResult<models::RecentActivity> read_invoice_activity_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::RecentActivity a;
    const std::int64_t id = r.integer(0);
    const std::string number = r.text(1);
    a.amount = r.real(2);
    a.date = r.text(3);
    const auto company = r.opt_text(4);
    const auto first = r.opt_text(5);
    const auto last = r.opt_text(6);
    a.currency_code = r.text(7);
    a.activity_type = "invoice";
    a.description = number + " - " + activity_customer_name(company, first, last);
    a.link = "/invoices/" + std::to_string(id);
    return r.finish(std::move(a));
}

DbResult<models::RecentActivity> read_bill_activity_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::RecentActivity a;
    const std::int64_t id = r.integer(0);
    const std::string number = r.text(1);
    a.amount = r.real(2);
    a.date = r.text(3);
    const std::string vendor = r.text(4);
    a.currency_code = r.text(5);
    a.activity_type = "bill";
    a.description = number + " - " + vendor;
    a.link = "/bills/" + std::to_string(id);
    return r.finish(std::move(a));
}

// Appends the readable rows of one activity query; an error while stepping
// ends its rows (keeping those read). Fails only when it cannot start.
template <class F>
Status collect_activity(db::Connection& c, std::string_view sql, std::int32_t limit, F read,
                        std::vector<models::RecentActivity>& out) {
    auto st = c.prepare(sql);
    if (!st) return fail(db::database_failure(st.error()));
    if (auto b = st->bind(1, std::int64_t{limit}); !b) return fail(db::database_failure(b.error()));
    for (;;) {
        auto has = st->step();
        if (!has || !*has) break;
        if (auto row = read(*st)) out.push_back(std::move(*row));
    }
    return {};
}

}  // namespace

Result<models::DashboardStats> compute_dashboard_stats(db::Database& db, std::optional<std::int32_t> year,
                                                       bool cash_basis, std::string_view today) {
    const std::int32_t y = year.value_or(dashboard_year_of(today));
    char start[32];
    char end[32];
    std::snprintf(start, sizeof start, "%04d-01-01", static_cast<int>(y));
    std::snprintf(end, sizeof end, "%04d-12-31", static_cast<int>(y));
    auto pl = cash_basis ? reports::compute_profit_loss(db, start, end)
                         : reports::compute_accrual_profit_loss(db, start, end);
    if (!pl) return fail(pl.error());
    models::DashboardStats s;
    s.total_revenue = pl->total_revenue;
    s.total_expenses = pl->total_expenses;
    s.net_income = s.total_revenue - s.total_expenses;
    auto g = db::lock_connection(db);
    const auto control = control_balances(db, g.conn());
    s.accounts_receivable = from_cents(control.receivable_cents.value_or(0));
    s.accounts_payable = from_cents(control.payable_cents.value_or(0));
    s.overdue_receivables = from_cents(receivable_figures(g.conn(), control, today).overdue);
    s.overdue_payables = from_cents(payable_figures(g.conn(), control, today).overdue);
    s.total_customers = dashboard_count(g.conn(), "customer count", kStatsCountSql[0]);
    s.total_vendors = dashboard_count(g.conn(), "vendor count", kStatsCountSql[1]);
    s.active_invoices = dashboard_count(g.conn(), "open invoice count", kStatsCountSql[2]);
    s.unpaid_bills = dashboard_count(g.conn(), "unpaid bill count", kStatsCountSql[3]);
    return s;
}

std::vector<models::CashFlowProjectionRow> compute_cash_flow_projection(db::Database& db, std::string_view today) {
    struct Window {
        const char* label;
        int days;
    };
    constexpr Window kWindows[] = {{"30 Days", 30}, {"60 Days", 60}, {"90 Days", 90}};
    const auto day = dates::parse_civil_date(today);
    auto g = db::lock_connection(db);
    // What the control accounts hold (open documents, and beyond them open
    // credits, prepayments, unapplied payments, entries made by hand) less
    // its overdue part, as the summary figures have it, is what a window can
    // expect; what falls due after the window is left out of it.
    const auto control = control_balances(db, g.conn());
    const SideFigures in = receivable_figures(g.conn(), control, today);
    const SideFigures pay = payable_figures(g.conn(), control, today);
    std::vector<models::CashFlowProjectionRow> out;
    for (const auto& w : kWindows) {
        models::CashFlowProjectionRow row;
        row.period_label = w.label;
        const auto last = day ? dates::add_days(*day, w.days) : std::nullopt;
        if (last) {
            const std::string to = dates::format_civil_date(*last);
            const auto later_in = to_cents(dashboard_real(g.conn(), "cash-flow projection", kLaterInvoicesSql, to));
            row.expected_inflows = from_cents(window_part(in.outstanding, in.overdue, later_in));
            const auto later_out = to_cents(dashboard_real(g.conn(), "cash-flow projection", kLaterBillsSql, to));
            row.expected_outflows = from_cents(window_part(pay.outstanding, pay.overdue, later_out));
        }
        row.net_cash_flow = round_cents(row.expected_inflows - row.expected_outflows);
        out.push_back(std::move(row));
    }
    return out;
}

Result<std::vector<models::RecentActivity>> list_recent_activity(db::Database& db, std::int32_t limit) {
    std::vector<models::RecentActivity> out;
    {
        auto g = db::lock_connection(db);
        if (auto s = collect_activity(g.conn(),
                                      "SELECT i.id, i.invoice_number, i.total, i.invoice_date, c.company_name, "
                                      "c.first_name, c.last_name, " QV_ACTIVITY_CURRENCY_SQL("i") " FROM invoices i "
                                      "LEFT JOIN customers c ON c.id = i.customer_id "
                                      "ORDER BY i.created_at DESC, i.id DESC LIMIT ?1",
                                      limit, read_invoice_activity_row, out);
            !s)
            return fail(s.error());
        if (auto s = collect_activity(g.conn(),
                                      "SELECT b.id, b.bill_number, b.total, b.bill_date, v.company_name, " QV_ACTIVITY_CURRENCY_SQL("b") " "
                                      "FROM bills b "
                                      "LEFT JOIN vendors v ON v.id = b.vendor_id "
                                      "ORDER BY b.created_at DESC, b.id DESC LIMIT ?1",
                                      limit, read_bill_activity_row, out);
            !s)
            return fail(s.error());
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.date > b.date; });
    if (limit >= 0 && out.size() > static_cast<std::size_t>(limit)) out.resize(static_cast<std::size_t>(limit));
    return out;
}

models::DashboardData load_dashboard_data(db::Database& db, bool cash_basis, std::string_view today) {
    constexpr std::int32_t kRecentLimit = 10;
    models::DashboardData d;
    if (auto s = compute_dashboard_stats(db, std::nullopt, cash_basis, today)) {
        d.stats = *s;
    } else {
        std::fprintf(stderr, "dashboard: stats unavailable: %s\n", format_app_error(s.error()).c_str());
    }
    d.cash_flow_projection = compute_cash_flow_projection(db, today);
    if (auto a = list_recent_activity(db, kRecentLimit)) {
        d.recent_activity = std::move(*a);
    } else {
        std::fprintf(stderr, "dashboard: recent activity unavailable: %s\n", format_app_error(a.error()).c_str());
    }
    return d;
}

}  // namespace qv::ledger
