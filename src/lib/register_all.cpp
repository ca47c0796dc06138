// The one place that knows every area's command registration. Adding an area
// is one declaration and one call below; each area's register.cpp adds its
// bodies with lib/command_binding.hpp.
#include "lib/command_registry.hpp"

namespace qv::lib {

void register_all_commands(CommandRegistry& registry) {
    (void)registry;
    // Areas register here, e.g.:
    //   qv::commands::register_ledger_commands(registry);
}

}  // namespace qv::lib
