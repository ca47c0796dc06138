// Storage of vehicles and per-mile rates (tables `vehicles`, `mileage_rates`).
// Every function runs on a connection whose lock the caller holds and opens
// no transaction: inside the caller's transaction it joins it. Lists are in a
// fixed order and cut by pagination_clause (every row when neither page nor
// per_page is given). Failures are mapped by AppError::from_sqlite unless
// noted.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/mileage/mileage_rate_filter.hpp"
#include "models/mileage/mileage_records.hpp"
#include "models/mileage/vehicle.hpp"

namespace qv::db {
class Connection;
}

namespace qv::repo {

// By name. `is_active` equal; `search` as "%text%" (LIKE, ASCII case ignored)
// against name, make, model and license plate, never the description.
Result<std::vector<models::Vehicle>> list_vehicles(db::Connection& conn, const models::VehicleFilter& filter);
// Any failure is NotFound "Vehicle {id} not found".
Result<models::Vehicle> load_vehicle(db::Connection& conn, std::int64_t id);
// The eight stored columns (id and created_at ignored); the new id.
Result<std::int64_t> insert_vehicle(db::Connection& conn, const models::Vehicle& v);
// Validation "Vehicle ID required" without an id; an id no row has changes nothing.
Status update_vehicle_row(db::Connection& conn, const models::Vehicle& v);
// An id no row has is no error. A vehicle that a trip names stays: the
// foreign key refuses and the database error is returned.
Status delete_vehicle_row(db::Connection& conn, std::int64_t id);
// The number of trips that name the vehicle.
Result<std::int64_t> count_vehicle_trips(db::Connection& conn, std::int64_t id);

// Newest effective date first. `rate_type` equal to the stored text;
// `effective_after` on or after that date (text comparison).
Result<std::vector<models::MileageRate>> list_mileage_rates(db::Connection& conn,
                                                            const models::MileageRateFilter& filter);
// Any failure is NotFound "Mileage rate {id} not found".
Result<models::MileageRate> load_mileage_rate(db::Connection& conn, std::int64_t id);
// The rate of the latest effective date on or before `date` ("%Y-%m-%d",
// compared as text), whatever its type; of several rows of that date the
// one entered last. Any failure, no rate included, is NotFound "No mileage
// rate found for the given date".
Result<models::MileageRate> load_mileage_rate_for_date(db::Connection& conn, std::string_view date);
Result<std::int64_t> insert_mileage_rate(db::Connection& conn, const models::MileageRate& rate);
// Validation "Mileage rate ID required" without an id; trips keep their own rate.
Status update_mileage_rate_row(db::Connection& conn, const models::MileageRate& rate);
Status delete_mileage_rate_row(db::Connection& conn, std::int64_t id);

}  // namespace qv::repo
