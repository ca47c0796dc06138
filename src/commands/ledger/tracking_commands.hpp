// The front end's commands on classes and locations.
#pragma once

namespace qv::lib {
class CommandRegistry;
}

namespace qv::commands {

// Registers get_classes, get_class, create_class, update_class, delete_class,
// get_locations, get_location, create_location, update_location and
// delete_location.
void register_tracking_commands(lib::CommandRegistry& registry);

}  // namespace qv::commands
