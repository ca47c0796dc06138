// The host's vehicle and per-mile rate commands. Each calls the desktop
// command's service (which writes its own audit row in the change's
// transaction), then books the change: vehicles are stamped with their
// author and announced; rates (no author columns) are announced. The
// records carry no row version and take no edit lease: the last save wins.
#include <cstdint>
#include <optional>

#include "boundary/bookkeeping.hpp"
#include "boundary/versioned_save.hpp"
#include "boundary/remote_command_table.hpp"
#include "json/record.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/ledger/remote_books_args.hpp"
#include "models/mileage/mileage_rate_filter.hpp"
#include "models/mileage/mileage_records.hpp"
#include "models/mileage/vehicle.hpp"
#include "services/mileage/vehicles.hpp"

namespace qv::boundary {

struct RemoteVehicleListArgs {
    std::optional<models::VehicleFilter> filter;  // absent or null: every vehicle
};
QV_JSON_RECORD_DECLARE(RemoteVehicleListArgs);
// Because the field is defaulted, an empty object reads successfully and leaves filter unset.
// vehicle_list_args relies on this when it substitutes an empty object.
QV_JSON_RECORD(RemoteVehicleListArgs, field("filter", &Self::filter, defaulted));

// Shared by create and update. Only update looks at expected_row_version; create reads the vehicle
// alone.
struct RemoteVehicleArgs {
    models::Vehicle vehicle;
    std::optional<std::int64_t> expected_row_version;  // the version the client read; absent: unchecked
};
QV_JSON_RECORD_DECLARE(RemoteVehicleArgs);
QV_JSON_RECORD(RemoteVehicleArgs, field("vehicle", &Self::vehicle),
               field("expected_row_version", &Self::expected_row_version, defaulted));

struct RemoteMileageRateListArgs {
    std::optional<models::MileageRateFilter> filter;  // absent or null: every rate
};
QV_JSON_RECORD_DECLARE(RemoteMileageRateListArgs);
QV_JSON_RECORD(RemoteMileageRateListArgs, field("filter", &Self::filter, defaulted));

// Holds just the rate, with no expected version beside it, so rate updates go straight to the
// service without a version comparison.
struct RemoteMileageRateArgs {
    models::MileageRate rate;
};
QV_JSON_RECORD_DECLARE(RemoteMileageRateArgs);
QV_JSON_RECORD(RemoteMileageRateArgs, field("rate", &Self::rate));

namespace {

constexpr const char* kVehiclesTable = "vehicles";
constexpr const char* kMileageRatesTable = "mileage_rates";

// A filter whose `args` is not an object means no criteria.
template <class T>
std::expected<T, BoundaryError> vehicle_list_args(const json::Value& args) {
    // Null, an array or a plain value is replaced by an empty object, which reads as "no filter".
    // A real object is still parsed strictly by read_remote_args, so a malformed filter comes back
    // as an error and does not silently list everything.
    return read_remote_args<T>(args.is_object() ? args : json::Value::object());
}

RemoteResult remote_get_vehicles(const SessionActor&, db::Database& db, json::Value args) {
    auto a = vehicle_list_args<RemoteVehicleListArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // An unset filter becomes a default VehicleFilter here, so the service receives a filter
    // object in both cases.
    return remote_record(mileage::list_vehicles(db, a->filter.value_or(models::VehicleFilter{})));
}

RemoteResult remote_get_vehicle(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(mileage::load_vehicle(db, a->id));
}

RemoteResult remote_create_vehicle(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteVehicleArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The service reports failure as display text, which is turned into a boundary error here. The
    // read handlers leave their results to remote_record instead.
    auto stored = mileage::create_vehicle(db, a->vehicle);
    if (!stored) return std::unexpected(boundary_error_from_display_text(std::move(stored.error())));
    // Runs only after the service succeeded, and takes the id from the stored vehicle because the
    // client's copy need not have one. It relies on the service filling that id in.
    record_remote_create(actor, db, kVehiclesTable, *stored->id);
    // The vehicle is loaded again after the bookkeeping call, so the reply shows the row as it
    // stands once the author was stamped, not as the service first returned it.
    return remote_record(mileage::load_vehicle(db, *stored->id));
}

RemoteResult remote_update_vehicle(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteVehicleArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Saving, bookkeeping and reloading are kept in one closure so that remote_at_row_version can
    // run them as a unit or not at all. It captures by reference, which holds because it is only
    // called before this handler returns.
    const auto save = [&]() -> RemoteResult {
        auto stored = mileage::update_vehicle(db, a->vehicle);
        if (!stored) return std::unexpected(boundary_error_from_display_text(std::move(stored.error())));
        // The id is read without a test. On the path without an id this depends on update_vehicle
        // having returned an error first.
        record_remote_update(actor, db, kVehiclesTable, *a->vehicle.id);
        return remote_record(mileage::load_vehicle(db, *a->vehicle.id));
    };
    // Without an id there is no row whose version could be compared, so the service is called
    // directly and its answer for such a vehicle goes back to the client.
    if (!a->vehicle.id) return save();
    // The expected version is passed on as an optional. For example, a client that read version 4
    // sends 4 to have it compared, and a client that sends none skips the comparison.
    return remote_at_row_version(db, kVehiclesTable, *a->vehicle.id, a->expected_row_version, save);
}

RemoteResult remote_delete_vehicle(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The deletion must succeed before it is booked; on an error the handler leaves without
    // recording or announcing anything.
    if (auto d = mileage::delete_vehicle(db, a->id); !d)
        return std::unexpected(boundary_error_from_display_text(std::move(d.error())));
    // Uses the same call as the rate handlers, not the author-stamping one that update uses.
    record_remote_change(actor, db, kVehiclesTable, a->id);
    return json::Value();
}

RemoteResult remote_get_mileage_rates(const SessionActor&, db::Database& db, json::Value args) {
    auto a = vehicle_list_args<RemoteMileageRateListArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Same fallback as for vehicles: no filter means a default MileageRateFilter.
    return remote_record(mileage::list_mileage_rates(db, a->filter.value_or(models::MileageRateFilter{})));
}

RemoteResult remote_get_mileage_rate(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(mileage::load_mileage_rate(db, a->id));
}

RemoteResult remote_get_current_mileage_rate(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::DateArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The date is handed to the service as the client sent it; choosing the rate that applies on
    // that day is the service's work.
    return remote_record(mileage::current_mileage_rate(db, a->date));
}

RemoteResult remote_create_mileage_rate(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteMileageRateArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto stored = mileage::create_mileage_rate(db, a->rate);
    if (!stored) return std::unexpected(boundary_error_from_display_text(std::move(stored.error())));
    // Rates have no author columns, so even a creation is booked with record_remote_change and not
    // with record_remote_create, which the vehicle handler uses.
    record_remote_change(actor, db, kMileageRatesTable, *stored->id);
    // Nothing is stamped on the rate after the save, so the record the service returned is
    // answered directly, without a second load.
    return record_result(*stored);
}

RemoteResult remote_update_mileage_rate(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteMileageRateArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto stored = mileage::update_mileage_rate(db, a->rate);
    if (!stored) return std::unexpected(boundary_error_from_display_text(std::move(stored.error())));
    // The id comes from the request, not from the stored record. As with vehicles, it is read
    // untested and depends on the service refusing a rate that has none.
    record_remote_change(actor, db, kMileageRatesTable, *a->rate.id);
    return record_result(*stored);
}

RemoteResult remote_delete_mileage_rate(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto d = mileage::delete_mileage_rate(db, a->id); !d)
        return std::unexpected(boundary_error_from_display_text(std::move(d.error())));
    // The id stays available from the arguments after the row is deleted, and it is all the
    // booking needs.
    record_remote_change(actor, db, kMileageRatesTable, a->id);
    return json::Value();
}

}  // namespace

// Vehicles and rates are registered together. A new handler in this group also needs a line here,
// since the functions above have no linkage outside this source file.
void register_vehicle_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_vehicles", &remote_get_vehicles);
    binder.bind("get_vehicle", &remote_get_vehicle);
    binder.bind("create_vehicle", &remote_create_vehicle);
    binder.bind("update_vehicle", &remote_update_vehicle);
    binder.bind("delete_vehicle", &remote_delete_vehicle);
    binder.bind("get_mileage_rates", &remote_get_mileage_rates);
    binder.bind("get_mileage_rate", &remote_get_mileage_rate);
    binder.bind("get_current_mileage_rate", &remote_get_current_mileage_rate);
    binder.bind("create_mileage_rate", &remote_create_mileage_rate);
    binder.bind("update_mileage_rate", &remote_update_mileage_rate);
    binder.bind("delete_mileage_rate", &remote_delete_mileage_rate);
}

}  // namespace qv::boundary
