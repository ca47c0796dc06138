// The host's service-item commands. Changes call the record services of the
// local commands (each one transaction with its audit row and read-back)
// under the edit lease and row version of "services", then book the change.
#include <cstdint>
#include <optional>

#include "boundary/bookkeeping.hpp"
#include "boundary/versioned_save.hpp"
#include "boundary/leases.hpp"
#include "boundary/remote_command_table.hpp"
#include "models/items/service.hpp"
#include "models/ledger/currency_location_service.hpp"
#include "models/ledger/ledger_args.hpp"
#include "services/items/service_items.hpp"
#include "services/ledger/row_version.hpp"

namespace qv::boundary {

namespace {

// The lease check, the row-version check and the booking calls below all take this name with a
// service id, so they must share one spelling to mean the same row.
constexpr const char* kServicesTable = "services";

// None or null lists every service without paging.
RemoteResult remote_list_services(const SessionActor&, db::Database& db, json::Value args) {
    // Null becomes an empty object first, so a call without arguments is read as a filter with
    // nothing set.
    auto a = read_remote_args<models::ServiceListArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(items::list_service_summaries(db, a->filter));
}

RemoteResult remote_get_service(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(items::load_service(db, a->id));
}

// Null when no service has exactly that code.
RemoteResult remote_get_service_by_code(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ServiceCodeArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Two layers come back: the outer one is failure, the inner one is whether a row matched. The
    // inner one must be tested before it is opened, and its absence is an answer, not an error.
    auto s = remote(items::load_service_by_code(db, a->code));
    if (!s) return std::unexpected(std::move(s.error()));
    return *s ? record_result(**s) : json::Value();
}

RemoteResult remote_create_service(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ServiceArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // A message means refusal and an empty result means the service passes. Running this before
    // the store means a refused service is neither written nor booked.
    if (auto msg = items::validate_service(a->service))
        return std::unexpected(boundary_error(std::string(codes::kValidation), *msg));
    auto stored = remote(items::create_service_record(db, a->service));
    if (!stored) return std::unexpected(std::move(stored.error()));
    // Booked under the id the store gave, and only once the store has succeeded. The reload comes
    // last so that the reply shows the row as the booking left it.
    record_remote_create(actor, db, kServicesTable, *stored->id);
    return remote_record(items::load_service(db, *stored->id));
}

RemoteResult remote_update_service(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ServiceArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto msg = items::validate_service(a->service))
        return std::unexpected(boundary_error(std::string(codes::kValidation), *msg));
    // Create and update share ServiceArgs, so the id is optional in the type; this test must stay
    // ahead of the dereference below.
    if (!a->service.id) return std::unexpected(invalid_args_error("Service ID required"));
    const std::int64_t id = *a->service.id;
    if (auto held = check_record_not_held(actor, db, kServicesTable, id)) return std::unexpected(std::move(*held));
    // The save, its booking and the reload travel as one callback under the version check. The
    // lambda captures by reference, which holds because it is used within this call while `a` and
    // `id` are still alive.
    return remote_at_row_version(db, kServicesTable, id, a->expected_row_version, [&]() -> RemoteResult {
        if (auto u = remote(items::update_service_record(db, a->service)); !u) return std::unexpected(std::move(u.error()));
        record_remote_update(actor, db, kServicesTable, id);
        return remote_record(items::load_service(db, id));
    });
}

// Takes only an id, so the edit lease is the one check made here; no expected row version is
// passed on.
RemoteResult remote_delete_service(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto held = check_record_not_held(actor, db, kServicesTable, a->id)) return std::unexpected(std::move(*held));
    if (auto d = remote(items::delete_service_record(db, a->id)); !d) return std::unexpected(std::move(d.error()));
    // Reached only after a successful delete. With the row gone there is nothing to reload, so the
    // reply is null.
    record_remote_change(actor, db, kServicesTable, a->id);
    return json::Value();
}

}  // namespace

void register_service_handlers(RemoteHandlerBinder& binder) {
    binder.bind("list_services", &remote_list_services);
    binder.bind("get_service", &remote_get_service);
    binder.bind("get_service_by_code", &remote_get_service_by_code);
    binder.bind("create_service", &remote_create_service);
    binder.bind("update_service", &remote_update_service);
    binder.bind("delete_service", &remote_delete_service);
}

}  // namespace qv::boundary
