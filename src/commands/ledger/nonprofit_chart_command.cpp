// apply_nonprofit_chart: the nonprofit chart set-up in one transaction,
// answering what it changed (empty lists for what was already in place).
#include "commands/ledger/register.hpp"
#include "lib/command_binding.hpp"
#include "services/ledger/nonprofit_chart.hpp"

namespace qv::commands::ledger_detail {

namespace {

Result<models::NonprofitChartReport> apply_nonprofit_chart(db::Database& db) { return ledger::run_nonprofit_chart(db); }

}  // namespace

void register_nonprofit_chart_command(lib::CommandRegistry& registry) {
    lib::add_command(registry, "apply_nonprofit_chart", &apply_nonprofit_chart);
}

}  // namespace qv::commands::ledger_detail
