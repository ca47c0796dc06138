// Vehicles and per-mile rates: the lists, one record, the rate in force on a
// day, and the changes with their audit rows. A change, the read of the
// record before it and its audit row (table "vehicles", values
// {"license_plate":…,"name":…}; table "mileage_rates", values
// {"effective_date":…,"rate_per_mile":…}; "" for a prior record that could
// not be read) run in one transaction; the stored record is read back after
// it. A failed audit insert is reported on standard error and the change
// stands.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/mileage/mileage_rate_filter.hpp"
#include "models/mileage/mileage_records.hpp"
#include "models/mileage/vehicle.hpp"

namespace qv::db {
class Database;
}

namespace qv::mileage {

Result<std::vector<models::Vehicle>> list_vehicles(db::Database& db, const models::VehicleFilter& filter);
// NotFound "Vehicle {id} not found".
Result<models::Vehicle> load_vehicle(db::Database& db, std::int64_t id);
// The name not blank ("Vehicle name cannot be empty"), the starting odometer
// not below 0 ("Starting odometer can't be negative") and within the amount
// limit; then insert and "INSERT" audit row; the stored vehicle.
std::expected<models::Vehicle, std::string> create_vehicle(db::Database& db, const models::Vehicle& v);
// The bare "Vehicle ID required" first, the checks of create; an id no
// vehicle has is refused "Not found: Vehicle {id} not found" with nothing
// written; else update and "UPDATE" audit row; the stored vehicle.
std::expected<models::Vehicle, std::string> update_vehicle(db::Database& db, const models::Vehicle& v);
// Delete and "DELETE" audit row; "Not found: Vehicle {id} not found" for an id
// no vehicle has (nothing written). A vehicle
// that trips name stays: Validation "This vehicle has trips logged against
// it. Mark it inactive instead of deleting it."
std::expected<void, std::string> delete_vehicle(db::Database& db, std::int64_t id);

Result<std::vector<models::MileageRate>> list_mileage_rates(db::Database& db,
                                                            const models::MileageRateFilter& filter);
// NotFound "Mileage rate {id} not found".
Result<models::MileageRate> load_mileage_rate(db::Database& db, std::int64_t id);
// `date` must be a real "YYYY-MM-DD" day (Validation "Enter the date as
// YYYY-MM-DD."), because rates are found by comparing dates as text; then
// the rate of the latest effective date on or before it, else NotFound "No
// mileage rate found for the given date".
Result<models::MileageRate> current_mileage_rate(db::Database& db, std::string_view date);
// The effective date must be a real "YYYY-MM-DD" day ("Validation error:
// Enter the effective date as YYYY-MM-DD."), the rate per mile not below 0
// ("Rate per mile can't be negative") and within the amount limit, stored
// as sent (a fraction of a cent per mile is kept); the update checks the
// bare "Mileage rate ID required" before them.
std::expected<models::MileageRate, std::string> create_mileage_rate(db::Database& db, const models::MileageRate& r);
std::expected<models::MileageRate, std::string> update_mileage_rate(db::Database& db, const models::MileageRate& r);
// Trips keep their own rate; an id no rate has is "Not found: Mileage rate
// {id} not found" (nothing written).
std::expected<void, std::string> delete_mileage_rate(db::Database& db, std::int64_t id);

}  // namespace qv::mileage
