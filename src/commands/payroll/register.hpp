// The front end's payroll commands: employees, garnishments, the advance
// balance, the next check number of a bank account, pay runs and their
// paychecks, voids of processed payroll, leave balances and tracked hours,
// opening balances from a previous payroll system, check reissues,
// terminations and rehires, the payroll reports and workers' compensation.
#pragma once

namespace qv::lib {
class CommandRegistry;
}

namespace qv::commands {

void register_payroll_commands(lib::CommandRegistry& registry);

namespace payroll_detail {
void register_employee_commands(lib::CommandRegistry& registry);
void register_garnishment_commands(lib::CommandRegistry& registry);
void register_withholding_reclass_commands(lib::CommandRegistry& registry);
void register_check_number_commands(lib::CommandRegistry& registry);
void register_paycheck_reissue_commands(lib::CommandRegistry& registry);
void register_employment_commands(lib::CommandRegistry& registry);
void register_payroll_report_commands(lib::CommandRegistry& registry);
void register_workers_comp_commands(lib::CommandRegistry& registry);
void register_pay_run_commands(lib::CommandRegistry& registry);
void register_pay_run_item_commands(lib::CommandRegistry& registry);
void register_prior_payroll_commands(lib::CommandRegistry& registry);
void register_paycheck_void_commands(lib::CommandRegistry& registry);
void register_direct_deposit_settings_commands(lib::CommandRegistry& registry);
void register_direct_deposit_commands(lib::CommandRegistry& registry);
void register_paycheck_document_commands(lib::CommandRegistry& registry);
}  // namespace payroll_detail

}  // namespace qv::commands
