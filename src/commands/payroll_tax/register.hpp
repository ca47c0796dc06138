// The front end's payroll tax commands: state withholding tables and
// brackets, SUTA rates, state tax-table files, local taxes, tax payments and
// the federal returns.
#pragma once

namespace qv::lib {
class CommandRegistry;
}

namespace qv::commands {

void register_payroll_tax_commands(lib::CommandRegistry& registry);

namespace payroll_tax_detail {
void register_state_tax_table_commands(lib::CommandRegistry& registry);
void register_suta_commands(lib::CommandRegistry& registry);
void register_tax_table_file_commands(lib::CommandRegistry& registry);
void register_local_tax_commands(lib::CommandRegistry& registry);
void register_wage_filing_commands(lib::CommandRegistry& registry);
void register_tax_payment_commands(lib::CommandRegistry& registry);
void register_tax_return_commands(lib::CommandRegistry& registry);
}  // namespace payroll_tax_detail

}  // namespace qv::commands
