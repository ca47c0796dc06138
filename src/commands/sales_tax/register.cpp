/*
 * Registers the jurisdiction and filing commands in one call; tax rates register with the
 * settings.
 */
#include "commands/sales_tax/register.hpp"

namespace qv::commands {

void register_sales_tax_commands(lib::CommandRegistry& registry) {
    sales_tax_detail::register_jurisdiction_commands(registry);
    sales_tax_detail::register_filing_commands(registry);
}

}  // namespace qv::commands
