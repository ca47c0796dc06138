// The e-mail area's command registrations.
#pragma once

#include "lib/command_registry.hpp"

namespace qv::commands::email_detail {

void register_email_settings_commands(lib::CommandRegistry& registry);
void register_email_sending_commands(lib::CommandRegistry& registry);
void register_collection_email_commands(lib::CommandRegistry& registry);

// Sends the invoices that recurring schedules generate with automatic sending
// on (registered with the commands; tests of the generator call it).
void install_recurring_invoice_mailer();

}  // namespace qv::commands::email_detail
