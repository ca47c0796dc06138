/*
 * Fans one call out to the eight banking groups, handing each the same registry by reference. A
 * new group needs its call added here, or its commands are not registered through this function.
 */
#include "commands/banking/register.hpp"

namespace qv::commands {

void register_banking_commands(lib::CommandRegistry& registry) {
    banking_detail::register_bank_account_commands(registry);
    banking_detail::register_bank_transaction_commands(registry);
    banking_detail::register_reconciliation_commands(registry);
    banking_detail::register_register_entry_commands(registry);
    banking_detail::register_statement_commands(registry);
    banking_detail::register_deposit_commands(registry);
    banking_detail::register_check_printing_commands(registry);
    banking_detail::register_simplefin_commands(registry);
}

}  // namespace qv::commands
