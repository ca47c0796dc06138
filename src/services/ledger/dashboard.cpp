#include "services/ledger/dashboard.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "db/connection.hpp"
#include "models/ledger/dashboard.hpp"
#include "models/reports/financial_statements.hpp"
#include "repositories/ledger/account_totals_rows.hpp"
#include "repositories/ledger/dashboard_open_rows.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/reports/statement_rows.hpp"
#include "services/ledger/default_accounts.hpp"
#include "services/reports/cash_basis.hpp"
#include "services/reports/profit_loss.hpp"
#include "util/posting_description.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"

namespace qv::ledger {

namespace {

constexpr std::int32_t kDashboardFallbackYear = 2026;

// One figure's failure: a line on standard error naming it, so a damaged
// file does not pass for an empty company.
void report_dashboard_figure(std::string_view figure, std::string_view error) {
    std::fprintf(stderr, "dashboard: %.*s unavailable: %.*s\n", static_cast<int>(figure.size()), figure.data(),
                 static_cast<int>(error.size()), error.data());
}

// The fiscal year named `fy` (the calendar year it ends in) of a year
// starting in `start_month`, from its first day to the earlier of its last
// day and `today`.
struct DashboardPeriod {
    std::int32_t fiscal_year = 0;
    std::string start;
    std::string end;
};

std::string dashboard_day(int year, int month, int day) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

DashboardPeriod dashboard_period(std::optional<std::int32_t> year, int start_month, std::string_view today) {
    const auto day = dates::parse_civil_date(today);
    DashboardPeriod p;
    if (year) {
        p.fiscal_year = *year;
    } else if (day) {
        const int base = day->month >= start_month ? day->year : day->year - 1;
        p.fiscal_year = start_month > 1 ? base + 1 : base;
    } else {
        p.fiscal_year = kDashboardFallbackYear;
    }
    const int first_year = start_month > 1 ? p.fiscal_year - 1 : p.fiscal_year;
    p.start = dashboard_day(first_year, start_month, 1);
    // The last day: the day before the start month's first day a year on.
    const dates::CivilDate next{first_year + 1, start_month, 1};
    const auto last = dates::add_days(next, -1);
    p.end = last ? dates::format_civil_date(*last) : dashboard_day(first_year, 12, 31);
    if (day && std::string_view(p.end) > today) p.end = std::string(today);
    return p;
}

// The open documents of one side, by due date (repositories/ledger/
// dashboard_open_rows.hpp); empty, and named on standard error, when they
// cannot be read.
std::vector<repo::OpenDueGroup> dashboard_groups(db::Connection& c, bool invoices, std::string_view today) {
    auto g = invoices ? repo::read_open_invoice_due_groups(c, today) : repo::read_open_bill_due_groups(c, today);
    if (!g) {
        report_dashboard_figure(invoices ? "open invoices" : "open bills", g.error().message);
        return {};
    }
    return std::move(*g);
}

std::int64_t dashboard_credits(db::Connection& c, bool customers, std::string_view today) {
    auto r = customers ? repo::read_open_customer_credit_cents(c, today) : repo::read_open_vendor_credit_cents(c, today);
    if (!r) return report_dashboard_figure(customers ? "open customer credits" : "open vendor credits",
                                           r.error().message),
                0;
    return *r;
}

// One side's card figures in cents, from its groups and open credits.
struct SideFigures {
    std::int64_t open = 0;         // every open document
    std::int64_t aged = 0;         // the open documents dated by today (what an aging as of today holds)
    std::int64_t overdue = 0;
    std::int64_t credits = 0;      // open credits, positive
    std::int64_t count = 0;
};

SideFigures side_figures(const std::vector<repo::OpenDueGroup>& groups, std::int64_t credits) {
    SideFigures f;
    f.credits = credits;
    for (const auto& g : groups) {
        f.open += g.home_cents;
        if (!g.dated_later) f.aged += g.home_cents;
        if (g.overdue) f.overdue += g.home_cents;
        f.count += g.count;
    }
    return f;
}

// What one side expects by `last`: every open document overdue today (its
// money is expected now) and every one falling due from `today` through
// `last`, in cents, with the overdue part and the documents counted.
struct ExpectedBy {
    std::int64_t cents = 0;
    std::int64_t overdue_cents = 0;
    std::int64_t documents = 0;
};

ExpectedBy expected_by(const std::vector<repo::OpenDueGroup>& groups, std::string_view today, std::string_view last) {
    ExpectedBy e;
    for (const auto& g : groups) {
        if (g.overdue) {
            e.overdue_cents += g.home_cents;
        } else if (!(std::string_view(g.due_date) >= today && std::string_view(g.due_date) <= last)) {
            continue;
        }
        e.cents += g.home_cents;
        e.documents += g.count;
    }
    return e;
}

// The receivables (1100) and payables (2000) control accounts' balances over
// every journal line, on their normal sides, in cents: what the trial balance
// and balance sheet hold, entries made by hand included. A side whose account
// or totals cannot be read is reported and reads none.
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

// The active customers (vendors), those whose is_active is 1: every row less
// the rest, each part of the rest a range of the table's is_active index
// (below 1, above 1 where texts sort too, and none), so that the count walks
// the few retired ones instead of every active one.
#define QV_DASH_ACTIVE_COUNT_SQL(t)                                                                     \
    "SELECT (SELECT COUNT(*) FROM " t ") - (SELECT COUNT(*) FROM " t " WHERE is_active < 1) - (SELECT " \
    "COUNT(*) FROM " t " WHERE is_active > 1) - (SELECT COUNT(*) FROM " t " WHERE is_active IS NULL)"
constexpr std::string_view kStatsCountSql[] = {
    QV_DASH_ACTIVE_COUNT_SQL("customers"),
    QV_DASH_ACTIVE_COUNT_SQL("vendors"),
};
#undef QV_DASH_ACTIVE_COUNT_SQL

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
    a.description = util::posting_description({number, activity_customer_name(company, first, last)});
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
    a.description = util::posting_description({number, vendor});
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

// Both sides' open documents by due date, read once for the figures and the
// windows of one answer.
struct OpenSides {
    std::vector<repo::OpenDueGroup> invoices, bills;
};

OpenSides read_open_sides(db::Database& db, std::string_view today) {
    auto g = db::lock_connection(db);
    return {dashboard_groups(g.conn(), true, today), dashboard_groups(g.conn(), false, today)};
}

Result<models::DashboardStats> dashboard_stats(db::Database& db, std::optional<std::int32_t> year, bool cash_basis,
                                               std::string_view today, const OpenSides& open) {
    int start_month = 1;
    {
        auto g = db::lock_connection(db);
        start_month = repo::read_fiscal_year_start_month(g.conn());
    }
    const DashboardPeriod period = dashboard_period(year, start_month, today);
    models::DashboardStats s;
    s.fiscal_year = period.fiscal_year;
    s.period_start = period.start;
    s.period_end = period.end;
    if (period.start <= period.end) {
        auto pl = cash_basis ? reports::compute_profit_loss(db, period.start, period.end)
                             : reports::compute_accrual_profit_loss(db, period.start, period.end);
        if (!pl) return fail(pl.error());
        s.total_revenue = pl->total_revenue;
        s.total_expenses = pl->total_expenses;
        s.net_income = from_cents(to_cents(s.total_revenue) - to_cents(s.total_expenses));
    }
    auto g = db::lock_connection(db);
    const auto control = control_balances(db, g.conn());
    s.accounts_receivable = from_cents(control.receivable_cents.value_or(0));
    s.accounts_payable = from_cents(control.payable_cents.value_or(0));
    const SideFigures in = side_figures(open.invoices, dashboard_credits(g.conn(), true, today));
    s.open_invoices = from_cents(in.open);
    s.open_customer_credits = from_cents(in.credits);
    s.receivables_outstanding = from_cents(in.aged - in.credits);
    s.overdue_receivables = from_cents(in.overdue);
    s.active_invoices = in.count;
    const SideFigures out = side_figures(open.bills, dashboard_credits(g.conn(), false, today));
    s.open_bills = from_cents(out.open);
    s.open_vendor_credits = from_cents(out.credits);
    s.payables_outstanding = from_cents(out.aged - out.credits);
    s.overdue_payables = from_cents(out.overdue);
    s.unpaid_bills = out.count;
    s.total_customers = dashboard_count(g.conn(), "customer count", kStatsCountSql[0]);
    s.total_vendors = dashboard_count(g.conn(), "vendor count", kStatsCountSql[1]);
    return s;
}

std::vector<models::CashFlowProjectionRow> cash_flow_projection(std::string_view today, const OpenSides& open) {
    struct Window {
        const char* label;
        int days;
    };
    constexpr Window kWindows[] = {{"30 Days", 30}, {"60 Days", 60}, {"90 Days", 90}};
    const auto day = dates::parse_civil_date(today);
    const auto& invoices = open.invoices;
    const auto& bills = open.bills;
    std::vector<models::CashFlowProjectionRow> out;
    for (const auto& w : kWindows) {
        models::CashFlowProjectionRow row;
        row.period_label = w.label;
        const auto last = day ? dates::add_days(*day, w.days) : std::nullopt;
        if (last) {
            const std::string to = dates::format_civil_date(*last);
            const ExpectedBy in = expected_by(invoices, today, to);
            const ExpectedBy pay = expected_by(bills, today, to);
            row.expected_inflows = from_cents(in.cents);
            row.expected_outflows = from_cents(pay.cents);
            row.net_cash_flow = from_cents(in.cents - pay.cents);
            row.overdue_inflows = from_cents(in.overdue_cents);
            row.overdue_outflows = from_cents(pay.overdue_cents);
            row.invoice_count = in.documents;
            row.bill_count = pay.documents;
        }
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace

Result<models::DashboardStats> compute_dashboard_stats(db::Database& db, std::optional<std::int32_t> year,
                                                       bool cash_basis, std::string_view today) {
    if (year && (*year < 1 || *year > 9998))
        return fail(AppError::validation("Choose a fiscal year between 1 and 9998 for the dashboard."));
    return dashboard_stats(db, year, cash_basis, today, read_open_sides(db, today));
}

std::vector<models::CashFlowProjectionRow> compute_cash_flow_projection(db::Database& db, std::string_view today) {
    return cash_flow_projection(today, read_open_sides(db, today));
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
    const OpenSides open = read_open_sides(db, today);
    if (auto s = dashboard_stats(db, std::nullopt, cash_basis, today, open)) {
        d.stats = *s;
    } else {
        std::fprintf(stderr, "dashboard: stats unavailable: %s\n", format_app_error(s.error()).c_str());
    }
    d.cash_flow_projection = cash_flow_projection(today, open);
    if (auto a = list_recent_activity(db, kRecentLimit)) {
        d.recent_activity = std::move(*a);
    } else {
        std::fprintf(stderr, "dashboard: recent activity unavailable: %s\n", format_app_error(a.error()).c_str());
    }
    return d;
}

}  // namespace qv::ledger
