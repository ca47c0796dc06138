/*
 * Fills the mileage part of the command table by passing one registry to two helpers in turn.
 */
#include "commands/mileage/register.hpp"

namespace qv::commands {

void register_mileage_commands(lib::CommandRegistry& registry) {
    mileage_detail::register_vehicle_commands(registry);
    mileage_detail::register_mileage_entry_commands(registry);
}

}  // namespace qv::commands
