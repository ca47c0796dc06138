// The host's product commands, the hand stock adjustment with its history,
// and the inventory valuation. Changes call the record services of the local
// commands (each one transaction with its audit row and read-back), under the
// edit lease and row version of "products", then book the change (author
// stamp, notice, release of the writer's leases; the audit row is the
// service's). The valuation writes no audit row and sends no notice.
#include <cstdint>
#include <optional>

#include "boundary/bookkeeping.hpp"
#include "boundary/versioned_save.hpp"
#include "boundary/leases.hpp"
#include "boundary/remote_command_table.hpp"
#include "models/items/inventory_valuation.hpp"
#include "models/items/product.hpp"
#include "models/ledger/ledger_args.hpp"
#include "services/items/inventory_valuation.hpp"
#include "services/items/products.hpp"
#include "services/items/stock.hpp"
#include "services/ledger/row_version.hpp"

namespace qv::boundary {

namespace {

constexpr const char* kProductsTable = "products";

BoundaryError product_refusal(const std::string& display_text) {
    return boundary_error(std::string(codes::kValidation), display_text);
}

// None or null lists every product without paging.
RemoteResult remote_list_products(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ProductListArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(items::list_product_records(db, a->filter.value_or(models::ProductFilter{})));
}

RemoteResult remote_get_product(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(items::load_product(db, a->id));
}

RemoteResult remote_create_product(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ProductArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto msg = items::validate_product(a->product)) return std::unexpected(product_refusal(*msg));
    auto stored = remote(items::create_product_record(db, a->product));
    if (!stored) return std::unexpected(std::move(stored.error()));
    record_remote_create(actor, db, kProductsTable, *stored->id);
    return remote_record(items::load_product(db, *stored->id));
}

RemoteResult remote_update_product(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ProductArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto msg = items::validate_product(a->product)) return std::unexpected(product_refusal(*msg));
    if (!a->product.id) return std::unexpected(invalid_args_error("Product ID required"));
    const std::int64_t id = *a->product.id;
    if (auto held = check_record_not_held(actor, db, kProductsTable, id)) return std::unexpected(std::move(*held));
    return remote_at_row_version(db, kProductsTable, id, a->expected_row_version, [&]() -> RemoteResult {
        if (auto u = remote(items::update_product_record(db, a->product)); !u) return std::unexpected(std::move(u.error()));
        record_remote_update(actor, db, kProductsTable, id);
        return remote_record(items::load_product(db, id));
    });
}

RemoteResult remote_delete_product(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto held = check_record_not_held(actor, db, kProductsTable, a->id)) return std::unexpected(std::move(*held));
    if (auto d = remote(items::delete_product_record(db, a->id)); !d) return std::unexpected(std::move(d.error()));
    record_remote_change(actor, db, kProductsTable, a->id);
    return json::Value();
}

// As the local adjust_stock: the movement, its history row and audit row in
// one transaction; an untracked product changes nothing and is not booked;
// an unknown product answers as the local command does. No lease check: the
// raised row version already refuses a product form opened before it.
RemoteResult remote_adjust_stock(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::AdjustStockArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto product = remote(items::adjust_stock_by_hand(db, a->product_id, a->quantity_change, a->adjustment_type, a->notes));
    if (!product) return std::unexpected(std::move(product.error()));
    if (product->track_inventory) record_remote_update(actor, db, kProductsTable, a->product_id);
    return with_stored_row_version(db, kProductsTable, a->product_id, record_result(*product));
}

RemoteResult remote_get_stock_history(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ProductIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(items::list_stock_adjustments(db, a->product_id));
}

// The basis is read and not used.
RemoteResult remote_get_inventory_valuation(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::AsOfArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(items::compute_inventory_valuation(db, a->as_of_date));
}

// The new entry's id, or null when the books already agree to the cent.
RemoteResult remote_post_inventory_valuation(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::AsOfArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto id = remote(items::post_inventory_valuation_entry(db, a->as_of_date));
    if (!id) return std::unexpected(std::move(id.error()));
    return *id ? integer_result(**id) : json::Value();
}

}  // namespace

void register_product_handlers(RemoteHandlerBinder& binder) {
    binder.bind("list_products", &remote_list_products);
    binder.bind("get_product", &remote_get_product);
    binder.bind("create_product", &remote_create_product);
    binder.bind("update_product", &remote_update_product);
    binder.bind("delete_product", &remote_delete_product);
    binder.bind("adjust_stock", &remote_adjust_stock);
    binder.bind("get_stock_history", &remote_get_stock_history);
    binder.bind("get_inventory_valuation", &remote_get_inventory_valuation);
    binder.bind("post_inventory_valuation", &remote_post_inventory_valuation);
}

}  // namespace qv::boundary
