/*
 * Registers the product commands, then the service commands, on the same registry.
 */
#include "commands/items/register.hpp"

namespace qv::commands {

void register_item_commands(lib::CommandRegistry& registry) {
    items_detail::register_product_commands(registry);
    items_detail::register_service_commands(registry);
}

}  // namespace qv::commands
