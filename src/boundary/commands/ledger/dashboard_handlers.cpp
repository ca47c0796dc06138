// The host's dashboard commands: the same figures as the desktop dashboard,
// on the host's local calendar day, less the parts of areas the caller may
// not read. Only `basis` exactly "cash" selects the cash basis; any other
// text, or none, the accrual basis. Any signed-in user may ask; what each
// part shows follows the grant of the area its rows belong to: the year's
// revenue, expenses and the twelve months books; receivables, customers,
// open invoices and the projection's inflows sales; payables, vendors, open
// bills and the outflows purchasing. A withheld part is written as zero or
// empty and its area named under `withheld_areas`.
#include <algorithm>
#include <string>
#include <vector>

#include "boundary/area_access.hpp"
#include "boundary/remote_command_table.hpp"
#include "models/ledger/dashboard.hpp"
#include "models/ledger/ledger_args.hpp"
#include "services/ledger/dashboard.hpp"
#include "services/reports/profit_loss.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"

namespace qv::boundary {

namespace {

struct DashboardGrants {
    bool books = false;
    bool sales = false;
    bool purchasing = false;
};

DashboardGrants dashboard_grants(const SessionActor& actor) {
    return {may_read_area(actor, Area::Books), may_read_area(actor, Area::Sales),
            may_read_area(actor, Area::Purchasing)};
}

std::vector<std::string> withheld_names(const DashboardGrants& g) {
    std::vector<std::string> out;
    if (!g.sales) out.emplace_back(area_name(Area::Sales));
    if (!g.purchasing) out.emplace_back(area_name(Area::Purchasing));
    if (!g.books) out.emplace_back(area_name(Area::Books));
    return out;
}

// Zeroes what the grants leave out of the summary, projection and activity.
void withhold_dashboard_parts(const DashboardGrants& g, models::DashboardData& d) {
    auto& s = d.stats;
    if (!g.books) s.total_revenue = s.total_expenses = s.net_income = 0.0;
    if (!g.sales) {
        s.accounts_receivable = s.overdue_receivables = 0.0;
        s.open_invoices = s.open_customer_credits = s.receivables_outstanding = 0.0;
        s.total_customers = s.active_invoices = 0;
    }
    if (!g.purchasing) {
        s.accounts_payable = s.overdue_payables = 0.0;
        s.open_bills = s.open_vendor_credits = s.payables_outstanding = 0.0;
        s.total_vendors = s.unpaid_bills = 0;
    }
    for (auto& row : d.cash_flow_projection) {
        if (!g.sales) row.expected_inflows = 0.0;
        if (!g.purchasing) row.expected_outflows = 0.0;
        row.net_cash_flow = round_cents(row.expected_inflows - row.expected_outflows);
    }
    std::erase_if(d.recent_activity, [&](const models::RecentActivity& a) {
        return (a.activity_type == "invoice" && !g.sales) || (a.activity_type == "bill" && !g.purchasing) ||
               (a.activity_type != "invoice" && a.activity_type != "bill" && !g.books);
    });
    d.withheld_areas = withheld_names(g);
}

void withhold_chart_parts(const DashboardGrants& g, models::DashboardChartData& c) {
    if (!g.books) c.revenue_expenses.clear();
    if (!g.sales) c.ar_aging = {};
    if (!g.purchasing) c.ap_aging = {};
    c.withheld_areas = withheld_names(g);
}

RemoteResult remote_get_dashboard_data(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::BasisArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto data = ledger::load_dashboard_data(db, reports::is_cash_basis(a->basis), dates::local_today());
    withhold_dashboard_parts(dashboard_grants(actor), data);
    return record_result(data);
}

// Arguments that are not an object (none, null) ask for the accrual basis.
RemoteResult remote_get_dashboard_chart_data(const SessionActor& actor, db::Database& db, json::Value args) {
    models::BasisArgs a;
    if (!args.is_null()) {
        auto read = read_remote_args<models::BasisArgs>(args);
        if (!read) return std::unexpected(std::move(read.error()));
        a = std::move(*read);
    }
    auto chart = ledger::compute_dashboard_chart(db, reports::is_cash_basis(a.basis), dates::local_today());
    if (chart) withhold_chart_parts(dashboard_grants(actor), *chart);
    return remote_record(std::move(chart));
}

}  // namespace

void register_dashboard_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_dashboard_data", &remote_get_dashboard_data);
    binder.bind("get_dashboard_chart_data", &remote_get_dashboard_chart_data);
}

}  // namespace qv::boundary
