// Commands on services. Changes run in one transaction with their audit row
// and read-back (services/items/service_items.hpp).
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "commands/items/register.hpp"
#include "lib/command_binding.hpp"
#include "models/items/service.hpp"
#include "models/ledger/currency_location_service.hpp"
#include "services/items/service_items.hpp"

namespace qv::commands::items_detail {

namespace {

using models::Service;

// The same shape as Reply in product_commands.cpp. Both files use this namespace, and the separate
// names keep them from clashing should the two ever be compiled as one source.
template <class T>
using ServiceReply = std::expected<T, std::string>;

// Has no branch for a void T, unlike `replied` on the product side: with no value to move it would
// not compile. A command without a value, such as delete_service, returns its Status directly.
template <class T>
ServiceReply<T> service_replied(Result<T> r) {
    if (!r) return std::unexpected(format_app_error(r.error()));
    return std::move(*r);
}

Result<std::vector<models::ServiceSummary>> get_services(db::Database& db,
                                                         lib::Arg<"filter", models::ServiceFilter> filter) {
    return items::list_service_summaries(db, *filter);
}

// Result<Service> has no room for null, unlike the lookup by code.
Result<Service> get_service(db::Database& db, lib::Arg<"id", std::int64_t> id) { return items::load_service(db, *id); }

// The service with exactly that code, or null.
Result<std::optional<Service>> get_service_by_code(db::Database& db, lib::Arg<"code", std::string> code) {
    return items::load_service_by_code(db, *code);
}

ServiceReply<Service> create_service(db::Database& db, lib::Arg<"service", Service> service) {
    // The rules are checked before the database is touched; a refusal is answered with the
    // validator's own text.
    if (auto msg = items::validate_service(*service)) return std::unexpected(*msg);
    return service_replied(items::create_service_record(db, *service));
}

ServiceReply<Service> update_service(db::Database& db, lib::Arg<"service", Service> service) {
    if (auto msg = items::validate_service(*service)) return std::unexpected(*msg);
    // Reached only by a service that passed validation. An update has to name the record it
    // changes, whereas create_service does not look at the id.
    if (!service->id) return std::unexpected(std::string("Service ID required"));
    return service_replied(items::update_service_record(db, *service));
}

Status delete_service(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return items::delete_service_record(db, *id);
}

}  // namespace

// Called by register_item_commands, so it has to stay outside the unnamed namespace.
void register_service_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_services", &get_services);
    lib::add_command(r, "get_service", &get_service);
    lib::add_command(r, "get_service_by_code", &get_service_by_code);
    lib::add_command(r, "create_service", &create_service);
    lib::add_command(r, "update_service", &update_service);
    lib::add_command(r, "delete_service", &delete_service);
}

}  // namespace qv::commands::items_detail
