/*
 * Gathers the project, time-entry and timer commands into the caller's registry, so that one call
 * adds all three groups.
 */
#include "commands/projects/register.hpp"

namespace qv::commands {

void register_time_tracking_commands(lib::CommandRegistry& registry) {
    projects_detail::register_project_commands(registry);
    projects_detail::register_time_entry_commands(registry);
    projects_detail::register_timer_commands(registry);
}

}  // namespace qv::commands
