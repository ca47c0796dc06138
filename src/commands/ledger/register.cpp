/*
 * Hands one registry to each ledger_detail group in turn; a new group needs its call here, while
 * the currency, recurring-entry and tracking commands have separate register functions not called
 * here.
 */
#include "commands/ledger/register.hpp"

namespace qv::commands {

void register_ledger_commands(lib::CommandRegistry& registry) {
    ledger_detail::register_account_commands(registry);
    ledger_detail::register_journal_commands(registry);
    ledger_detail::register_period_commands(registry);
    ledger_detail::register_opening_commands(registry);
    ledger_detail::register_nonprofit_chart_command(registry);
    ledger_detail::register_budget_commands(registry);
    ledger_detail::register_budget_alert_commands(registry);
    ledger_detail::register_dashboard_commands(registry);
}

}  // namespace qv::commands
