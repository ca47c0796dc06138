// The fixed-asset register's commands: listing, previewing a schedule,
// saving and deleting assets, posting and undoing monthly depreciation,
// disposing of an asset and undoing that. Each body reads its arguments, calls
// one fixed-asset service and replies with its result or its error text.
#pragma once

namespace qv::lib {
class CommandRegistry;
}

namespace qv::commands {

void register_fixed_asset_commands(lib::CommandRegistry& registry);

}  // namespace qv::commands
