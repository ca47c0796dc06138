// The front end's item commands: products, stock and inventory valuation,
// and services.
#pragma once

namespace qv::lib {
class CommandRegistry;
}

namespace qv::commands {

// Registers get_products, get_product, create_product, update_product,
// delete_product, adjust_stock, get_stock_history, get_inventory_valuation,
// post_inventory_valuation, get_services, get_service, get_service_by_code,
// create_service, update_service and delete_service.
void register_item_commands(lib::CommandRegistry& registry);

namespace items_detail {
void register_product_commands(lib::CommandRegistry& registry);
void register_service_commands(lib::CommandRegistry& registry);
}  // namespace items_detail

}  // namespace qv::commands
