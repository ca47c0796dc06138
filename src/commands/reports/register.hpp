// The front end's report commands: the report builder, the financial
// statements and the party and management reports.
#pragma once

namespace qv::lib {
class CommandRegistry;
}

namespace qv::commands {

// Registers get_report_builder_schema, run_custom_report,
// list_custom_reports, save_custom_report, update_custom_report,
// delete_custom_report and set_report_dashboard.
void register_report_builder_commands(lib::CommandRegistry& registry);

// Registers the financial statements: get_profit_loss,
// get_profit_loss_by_location, get_comparative_profit_loss,
// get_balance_sheet, get_comparative_balance_sheet, get_cash_flow,
// get_trial_balance_report, get_adjusted_trial_balance,
// get_fiscal_year_balances and get_general_ledger.
void register_statement_commands(lib::CommandRegistry& registry);

// Registers the party and management reports: get_accounts_receivable_aging,
// get_accounts_payable_aging, get_income_by_customer, get_expense_by_vendor,
// get_vendor_expense_transactions, get_payroll_summary,
// get_custom_transaction_report, get_project_profitability and
// get_profit_margin_report.
void register_management_report_commands(lib::CommandRegistry& registry);

}  // namespace qv::commands
