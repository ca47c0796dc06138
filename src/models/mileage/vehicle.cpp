/*
 * Maps a vehicle between its struct and JSON, with the member initializers standing in for
 * defaulted fields: one sent with just a name is active, has its odometer at 0 and carries no
 * row_version.
 */
#include "models/mileage/vehicle.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(Vehicle, field("id", &Self::id), field("name", &Self::name), field("description", &Self::description),
               field("year", &Self::year), field("make", &Self::make), field("model", &Self::model),
               field("license_plate", &Self::license_plate),
               field("odometer_start", &Self::odometer_start, defaulted),
               field("is_active", &Self::is_active, defaulted), field("created_at", &Self::created_at),
               field("row_version", &Self::row_version, defaulted));

}  // namespace qv::models
