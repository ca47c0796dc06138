// The host's class and location commands of the office table: one class or
// location, open to every signed-in user, and their changes (books write),
// stamped with their author, audited and announced. The stores check what
// they refuse (parents, loops, rows still in use). The table name given to
// the bookkeeping is always the handler's own.
#include <cstdint>
#include <optional>

#include "boundary/bookkeeping.hpp"
#include "boundary/versioned_save.hpp"
#include "boundary/remote_command_table.hpp"
#include "json/record.hpp"
#include "models/ledger/currency_location_service.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/ledger/tracking_class.hpp"
#include "services/ledger/classes.hpp"
#include "services/ledger/locations.hpp"

namespace qv::boundary {

// Serves single classes and locations to remote clients and applies their creation, update and
// deletion through the ledger stores. Both kinds follow the same pattern: read the arguments, call
// the store, stop on its error, then book the change under a fixed table name. Updates differ from
// the rest in that the store call and the booking are wrapped in a callable, which the row-version
// check receives along with the version the client read.
struct RemoteClassArgs {
    models::Class cls;
    std::optional<std::int64_t> expected_row_version;  // the version the client read; absent: unchecked
};
QV_JSON_RECORD_DECLARE(RemoteClassArgs);
// The JSON key is "class", but the member is cls because class is a reserved word in C++.
QV_JSON_RECORD(RemoteClassArgs, field("class", &Self::cls),
               field("expected_row_version", &Self::expected_row_version, defaulted));

namespace {

constexpr const char* kClassesTable = "classes";
constexpr const char* kLocationsTable = "locations";

// Unwraps the store result first, so a load error is returned as an error and record_result only
// sees a loaded class.
RemoteResult remote_get_class(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto c = remote(ledger::load_class(db, a->id));
    if (!c) return std::unexpected(std::move(c.error()));
    return record_result(*c);
}

// Shares its argument record with the update, but expected_row_version is not consulted: a new row
// has no earlier version to compare.
RemoteResult remote_create_class(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteClassArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto id = remote(ledger::insert_class(db, a->cls));
    if (!id) return std::unexpected(std::move(id.error()));
    record_remote_create(actor, db, kClassesTable, *id);
    return integer_result(*id);
}

// Saves a class, guarded by its row version when it has an id.
RemoteResult remote_update_class(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteClassArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Store call and booking stay together so that both run under the version check or not at all.
    // The callable captures locals by reference, so it must not outlive this function.
    const auto save = [&]() -> RemoteResult {
        if (auto r = remote(ledger::update_class_row(db, a->cls)); !r) return std::unexpected(std::move(r.error()));
        record_remote_update(actor, db, kClassesTable, *a->cls.id);  // the store refuses a class without id
        return json::Value();
    };
    // Without an id there is no row whose version could be compared. Calling save directly lets
    // the store give its own refusal, and the error return comes before the id is dereferenced.
    if (!a->cls.id) return save();
    // With an id of 7 and an expected version of 4, the check gets row 7 of classes, version 4 and
    // the callable; with no version sent, the save goes ahead unchecked.
    return remote_at_row_version(db, kClassesTable, *a->cls.id, a->expected_row_version, save);
}

// Takes only an id, so no version is compared on deletion. A refusal by the store, such as for a
// class still in use, returns before anything is booked.
RemoteResult remote_delete_class(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto r = remote(ledger::delete_class_row(db, a->id)); !r) return std::unexpected(std::move(r.error()));
    record_remote_change(actor, db, kClassesTable, a->id);
    return json::Value();
}

RemoteResult remote_get_location(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto l = remote(ledger::load_location(db, a->id));
    if (!l) return std::unexpected(std::move(l.error()));
    return record_result(*l);
}

RemoteResult remote_create_location(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::LocationArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto id = remote(ledger::insert_location(db, a->location));
    if (!id) return std::unexpected(std::move(id.error()));
    record_remote_create(actor, db, kLocationsTable, *id);
    return integer_result(*id);
}

// Mirrors the class update; the expected version comes from the shared LocationArgs record.
RemoteResult remote_update_location(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::LocationArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    const auto save = [&]() -> RemoteResult {
        if (auto r = remote(ledger::update_location_row(db, a->location)); !r)
            return std::unexpected(std::move(r.error()));
        record_remote_update(actor, db, kLocationsTable, *a->location.id);  // the store refuses a location without id
        return json::Value();
    };
    // As for classes, a location without id goes straight to the store, which refuses it.
    if (!a->location.id) return save();
    return remote_at_row_version(db, kLocationsTable, *a->location.id, a->expected_row_version, save);
}

RemoteResult remote_delete_location(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto r = remote(ledger::delete_location_row(db, a->id)); !r) return std::unexpected(std::move(r.error()));
    // Booked as a plain change, since no row remains to take an author stamp.
    record_remote_change(actor, db, kLocationsTable, a->id);
    return json::Value();
}

}  // namespace

// Only the single-row reads are bound here, not lists. The names are the ones clients send and
// must stay unique among the bound commands.
void register_class_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_class", &remote_get_class);
    binder.bind("create_class", &remote_create_class);
    binder.bind("update_class", &remote_update_class);
    binder.bind("delete_class", &remote_delete_class);
    binder.bind("get_location", &remote_get_location);
    binder.bind("create_location", &remote_create_location);
    binder.bind("update_location", &remote_update_location);
    binder.bind("delete_location", &remote_delete_location);
}

}  // namespace qv::boundary
