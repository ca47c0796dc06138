// The front end's ledger commands: accounts, journal entries, period close and
// the trial balance.
#pragma once

namespace qv::lib {
class CommandRegistry;
}

namespace qv::commands {

// Registers the bodies of get_accounts, get_accounts_including_inactive,
// get_account, get_account_types, create_account, update_account,
// delete_account, get_journal_entry, get_journal_entries,
// create_journal_entry, update_journal_entry, reverse_journal_entry,
// get_period_closed_through, close_period_through, reopen_period and
// get_trial_balance, and the opening-balance commands get_opening_balances,
// set_opening_balance, add_opening_invoice, add_opening_bill and
// close_opening_balance_equity; apply_nonprofit_chart; the budget, budget
// alert and dashboard commands.
void register_ledger_commands(lib::CommandRegistry& registry);

namespace ledger_detail {
void register_account_commands(lib::CommandRegistry& registry);
void register_journal_commands(lib::CommandRegistry& registry);
void register_period_commands(lib::CommandRegistry& registry);
void register_opening_commands(lib::CommandRegistry& registry);
void register_nonprofit_chart_command(lib::CommandRegistry& registry);
void register_budget_commands(lib::CommandRegistry& registry);
void register_budget_alert_commands(lib::CommandRegistry& registry);
void register_dashboard_commands(lib::CommandRegistry& registry);
}  // namespace ledger_detail

}  // namespace qv::commands
