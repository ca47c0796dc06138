// The front end's payroll tax set-up commands: state withholding tables and
// brackets, SUTA rates, state tax-table files and local taxes.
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
}  // namespace payroll_tax_detail

}  // namespace qv::commands
