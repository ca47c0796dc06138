// Commands on vehicles and per-mile rates: one service call each
// (services/mileage/vehicles.hpp). A missing filter lists everything.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "commands/mileage/register.hpp"
#include "lib/command_binding.hpp"
#include "models/mileage/mileage_rate_filter.hpp"
#include "models/mileage/mileage_records.hpp"
#include "models/mileage/vehicle.hpp"
#include "services/mileage/vehicles.hpp"

namespace qv::commands {

namespace {

// The filter is an optional, so the front end may leave it null; the rows and errors of the
// service come back unchanged.
Result<std::vector<models::Vehicle>> get_vehicles(db::Database& db,
                                                  lib::Arg<"filter", std::optional<models::VehicleFilter>> filter) {
    // An empty optional becomes a default-constructed filter, so the service is given a filter in
    // either case and needs no null branch for it.
    return mileage::list_vehicles(db, filter->value_or(models::VehicleFilter{}));
}

// What an unknown id answers is settled in load_vehicle; nothing is tested here.
Result<models::Vehicle> get_vehicle(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return mileage::load_vehicle(db, *id);
}

// Unlike the two reads above, the error is a plain string instead of Result's error type, so the
// service's wording can reach the caller as it stands.
std::expected<models::Vehicle, std::string> create_vehicle(db::Database& db,
                                                           lib::Arg<"vehicle", models::Vehicle> vehicle) {
    return mileage::create_vehicle(db, *vehicle);
}

// The id is no separate argument: the record itself is all the service has to tell which vehicle
// is meant.
std::expected<models::Vehicle, std::string> update_vehicle(db::Database& db,
                                                           lib::Arg<"vehicle", models::Vehicle> vehicle) {
    return mileage::update_vehicle(db, *vehicle);
}

// Success carries no value, only the absence of an error string; any refusal to delete comes from
// the service.
std::expected<void, std::string> delete_vehicle(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return mileage::delete_vehicle(db, *id);
}

Result<std::vector<models::MileageRate>> get_mileage_rates(
    db::Database& db, lib::Arg<"filter", std::optional<models::MileageRateFilter>> filter) {
    // Same fallback as in get_vehicles: null turns into a default MileageRateFilter before the
    // call.
    return mileage::list_mileage_rates(db, filter->value_or(models::MileageRateFilter{}));
}

Result<models::MileageRate> get_mileage_rate(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return mileage::load_mileage_rate(db, *id);
}

// The date is passed on as text without any parsing here, so its format and the choice of the rate
// in force are both up to the service.
Result<models::MileageRate> get_current_mileage_rate(db::Database& db, lib::Arg<"date", std::string> date) {
    return mileage::current_mileage_rate(db, *date);
}

std::expected<models::MileageRate, std::string> create_mileage_rate(db::Database& db,
                                                                    lib::Arg<"rate", models::MileageRate> rate) {
    return mileage::create_mileage_rate(db, *rate);
}

// As with update_vehicle, the rate to change is known only from the record passed in.
std::expected<models::MileageRate, std::string> update_mileage_rate(db::Database& db,
                                                                    lib::Arg<"rate", models::MileageRate> rate) {
    return mileage::update_mileage_rate(db, *rate);
}

std::expected<void, std::string> delete_mileage_rate(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return mileage::delete_mileage_rate(db, *id);
}

}  // namespace

// The functions above have internal linkage, so this table is how the rest of the program reaches
// them. The name strings are written by hand: renaming a function leaves its command name as it
// was, and a changed string breaks the front end's calls.
void mileage_detail::register_vehicle_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_vehicles", &get_vehicles);
    lib::add_command(r, "get_vehicle", &get_vehicle);
    lib::add_command(r, "create_vehicle", &create_vehicle);
    lib::add_command(r, "update_vehicle", &update_vehicle);
    lib::add_command(r, "delete_vehicle", &delete_vehicle);
    lib::add_command(r, "get_mileage_rates", &get_mileage_rates);
    lib::add_command(r, "get_mileage_rate", &get_mileage_rate);
    lib::add_command(r, "get_current_mileage_rate", &get_current_mileage_rate);
    lib::add_command(r, "create_mileage_rate", &create_mileage_rate);
    lib::add_command(r, "update_mileage_rate", &update_mileage_rate);
    lib::add_command(r, "delete_mileage_rate", &delete_mileage_rate);
}

}  // namespace qv::commands
