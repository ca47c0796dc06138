#include "commands/payroll_tax/register.hpp"

namespace qv::commands::payroll_tax_detail {

void register_tax_table_file_commands(lib::CommandRegistry&) {}

}  // namespace qv::commands::payroll_tax_detail
