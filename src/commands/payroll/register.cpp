/*
 * Fills a command registry with the payroll commands by passing the same registry to one
 * registration function per command group. No command is defined here: a new group needs its
 * declaration in register.hpp and a call below, and without that call register_payroll_commands
 * leaves its commands out.
 */
#include "commands/payroll/register.hpp"

namespace qv::commands {

void register_payroll_commands(lib::CommandRegistry& registry) {
    payroll_detail::register_employee_commands(registry);
    payroll_detail::register_garnishment_commands(registry);
    payroll_detail::register_withholding_reclass_commands(registry);
    payroll_detail::register_check_number_commands(registry);
    payroll_detail::register_paycheck_reissue_commands(registry);
    payroll_detail::register_employment_commands(registry);
    payroll_detail::register_payroll_report_commands(registry);
    payroll_detail::register_workers_comp_commands(registry);
    payroll_detail::register_pay_run_commands(registry);
    payroll_detail::register_pay_run_item_commands(registry);
    payroll_detail::register_prior_payroll_commands(registry);
    payroll_detail::register_paycheck_void_commands(registry);
    payroll_detail::register_direct_deposit_settings_commands(registry);
    payroll_detail::register_direct_deposit_commands(registry);
    payroll_detail::register_paycheck_document_commands(registry);
}

}  // namespace qv::commands
