// The e-mail area's command registrations.
#pragma once

#include "lib/command_registry.hpp"

namespace qv::commands::email_detail {

void register_email_settings_commands(lib::CommandRegistry& registry);
void register_email_sending_commands(lib::CommandRegistry& registry);

}  // namespace qv::commands::email_detail
