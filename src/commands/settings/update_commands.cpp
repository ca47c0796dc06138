#include "commands/settings/settings_commands.hpp"

namespace qv::commands {

void register_update_check_commands(lib::CommandRegistry&) {}

}  // namespace qv::commands
