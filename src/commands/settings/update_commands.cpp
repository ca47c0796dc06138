// The About screen's update check; needs no company.
#include "commands/settings/settings_commands.hpp"
#include "models/settings/update_check.hpp"
#include "services/settings/update_check.hpp"

namespace qv::commands {

namespace {

Result<models::UpdateCheckResult> check_for_update() {
    return settings::check_for_update(settings::system_update_environment());
}

}  // namespace

void register_update_check_commands(lib::CommandRegistry& registry) {
    lib::add_command(registry, "check_for_update", &check_for_update);
}

}  // namespace qv::commands
