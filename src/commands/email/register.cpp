/*
 * Registers the e-mail commands in one call by passing the same registry to each group's own
 * function.
 */
#include "commands/email/register.hpp"

namespace qv::commands {

void register_email_commands(lib::CommandRegistry& registry) {
    email_detail::register_email_settings_commands(registry);
    email_detail::register_email_sending_commands(registry);
    email_detail::register_collection_email_commands(registry);
}

}  // namespace qv::commands
