// The front end's payroll commands: employees, garnishments, the advance
// balance and the next check number of a bank account.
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
}  // namespace payroll_detail

}  // namespace qv::commands
