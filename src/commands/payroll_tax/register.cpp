/*
 * Registers the payroll tax commands by handing one registry to each group's registration function
 * in turn; a group that is not called here is left out by register_payroll_tax_commands.
 */
#include "commands/payroll_tax/register.hpp"

namespace qv::commands {

void register_payroll_tax_commands(lib::CommandRegistry& registry) {
    payroll_tax_detail::register_state_tax_table_commands(registry);
    payroll_tax_detail::register_suta_commands(registry);
    payroll_tax_detail::register_tax_table_file_commands(registry);
    payroll_tax_detail::register_local_tax_commands(registry);
    payroll_tax_detail::register_wage_filing_commands(registry);
    payroll_tax_detail::register_tax_payment_commands(registry);
    payroll_tax_detail::register_tax_return_commands(registry);
}

}  // namespace qv::commands
