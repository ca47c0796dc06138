// Commands on products, their stock and the inventory valuation. Changes run
// in one transaction with their audit row and read-back (services/items).
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "commands/items/register.hpp"
#include "lib/command_binding.hpp"
#include "models/items/inventory_valuation.hpp"
#include "models/items/product.hpp"
#include "services/items/inventory_valuation.hpp"
#include "services/items/products.hpp"
#include "services/items/stock.hpp"

namespace qv::commands::items_detail {

namespace {

using models::Product;

// A reply whose error is plain text. Creating and updating use it because a validation message is
// text from the start and has no AppError behind it.
template <class T>
using Reply = std::expected<T, std::string>;

// Turns a service's Result into a Reply by formatting its AppError. The Result is taken by value
// so that its value can be moved out.
template <class T>
Reply<T> replied(Result<T> r) {
    if (!r) return std::unexpected(format_app_error(r.error()));
    // For a void T there is no value to move, and the other branch would not compile; `if
    // constexpr` drops it for that case.
    if constexpr (std::is_void_v<T>) return {};
    else return std::move(*r);
}

Result<std::vector<Product>> get_products(db::Database& db, lib::Arg<"filter", models::ProductFilter> filter) {
    return items::list_product_records(db, *filter);
}

Result<Product> get_product(db::Database& db, lib::Arg<"id", std::int64_t> id) { return items::load_product(db, *id); }

Reply<Product> create_product(db::Database& db, lib::Arg<"product", Product> product) {
    // A message means the product is refused, and the service that writes the record is not
    // called.
    if (auto msg = items::validate_product(*product)) return std::unexpected(*msg);
    return replied(items::create_product_record(db, *product));
}

Reply<Product> update_product(db::Database& db, lib::Arg<"product", Product> product) {
    // Validation comes before the id check, so an invalid product without an id is answered with
    // the validation message, not with "Product ID required".
    if (auto msg = items::validate_product(*product)) return std::unexpected(*msg);
    if (!product->id) return std::unexpected(std::string("Product ID required"));
    return replied(items::update_product_record(db, *product));
}

Status delete_product(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return items::delete_product_record(db, *id);
}

// The change is a double, so fractional quantities can be passed. Its sign and size, and the
// adjustment type, go to the service unchecked.
Result<Product> adjust_stock(db::Database& db, lib::Arg<"productId", std::int64_t> product_id,
                             lib::Arg<"quantityChange", double> change,
                             lib::Arg<"adjustmentType", std::string> type,
                             lib::Arg<"notes", std::optional<std::string>> notes) {
    return items::adjust_stock_by_hand(db, *product_id, *change, *type, *notes);
}

Result<std::vector<models::StockAdjustment>> get_stock_history(db::Database& db,
                                                               lib::Arg<"productId", std::int64_t> product_id) {
    return items::list_stock_adjustments(db, *product_id);
}

Result<models::InventoryValuation> get_inventory_valuation(db::Database& db,
                                                           lib::Arg<"asOfDate", std::string> as_of) {
    return items::compute_inventory_valuation(db, *as_of);
}

// The new entry's id, or null when the books already agree.
Result<std::optional<std::int64_t>> post_inventory_valuation(db::Database& db,
                                                             lib::Arg<"asOfDate", std::string> as_of) {
    // Only the date is passed, not the figures get_inventory_valuation returned. If the books
    // change between looking and posting, the entry need not match what the screen showed.
    return items::post_inventory_valuation_entry(db, *as_of);
}

}  // namespace

// Stands outside the unnamed namespace because register_item_commands calls it from another source
// file.
void register_product_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_products", &get_products);
    lib::add_command(r, "get_product", &get_product);
    lib::add_command(r, "create_product", &create_product);
    lib::add_command(r, "update_product", &update_product);
    lib::add_command(r, "delete_product", &delete_product);
    lib::add_command(r, "adjust_stock", &adjust_stock);
    lib::add_command(r, "get_stock_history", &get_stock_history);
    lib::add_command(r, "get_inventory_valuation", &get_inventory_valuation);
    lib::add_command(r, "post_inventory_valuation", &post_inventory_valuation);
}

}  // namespace qv::commands::items_detail
