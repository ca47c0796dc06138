// The dashboard's commands. Each takes the machine's local calendar day once
// and hands it to every figure it computes, so the year, the overdue test,
// the projection windows, the chart's months and the age buckets of one reply
// agree. `basis` exactly "cash" selects the cash basis; anything else, or
// none, the accrual basis.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/ledger/register.hpp"
#include "lib/command_binding.hpp"
#include "models/ledger/dashboard.hpp"
#include "services/ledger/dashboard.hpp"
#include "services/reports/profit_loss.hpp"
#include "util/dates.hpp"

namespace qv::commands {

namespace {

constexpr std::int32_t kDashboardRecentDefault = 10;

Result<models::DashboardStats> get_dashboard_stats(db::Database& db,
                                                   lib::Arg<"year", std::optional<std::int32_t>> year,
                                                   lib::Arg<"basis", std::optional<std::string>> basis) {
    return ledger::compute_dashboard_stats(db, *year, reports::is_cash_basis(*basis), dates::local_today());
}

std::vector<models::CashFlowProjectionRow> get_cash_flow_projection(db::Database& db) {
    return ledger::compute_cash_flow_projection(db, dates::local_today());
}

Result<std::vector<models::RecentActivity>> get_recent_activity(db::Database& db,
                                                                lib::Arg<"limit", std::optional<std::int32_t>> limit) {
    return ledger::list_recent_activity(db, limit->value_or(kDashboardRecentDefault));
}

models::DashboardData get_dashboard_data(db::Database& db, lib::Arg<"basis", std::optional<std::string>> basis) {
    return ledger::load_dashboard_data(db, reports::is_cash_basis(*basis), dates::local_today());
}

Result<models::DashboardChartData> get_dashboard_chart_data(db::Database& db,
                                                            lib::Arg<"basis", std::optional<std::string>> basis) {
    return ledger::compute_dashboard_chart(db, reports::is_cash_basis(*basis), dates::local_today());
}

}  // namespace

namespace ledger_detail {

void register_dashboard_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_dashboard_stats", &get_dashboard_stats);
    lib::add_command(r, "get_cash_flow_projection", &get_cash_flow_projection);
    lib::add_command(r, "get_recent_activity", &get_recent_activity);
    lib::add_command(r, "get_dashboard_data", &get_dashboard_data);
    lib::add_command(r, "get_dashboard_chart_data", &get_dashboard_chart_data);
}

}  // namespace ledger_detail

}  // namespace qv::commands
