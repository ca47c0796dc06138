// A vehicle whose trips are logged for mileage (a row of `vehicles`).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// One vehicle (11 fields). Required: `name`. Read without `odometer_start`
// it starts at 0, without `is_active` it is in use; the optional fields read
// as none when their key is missing.
struct Vehicle {
    std::optional<std::int64_t> id;  // none for a vehicle not yet saved
    std::string name;
    std::optional<std::string> description;
    std::optional<std::int32_t> year;  // model year; none when not known (not 0)
    std::optional<std::string> make;
    std::optional<std::string> model;
    std::optional<std::string> license_plate;
    double odometer_start = 0.0;  // the reading when the vehicle was entered, in miles
    bool is_active = true;        // false retires the vehicle
    std::optional<std::string> created_at;
    // The stored edit version, given with a read so that the edit form can
    // send it back as expectedRowVersion; never stored from a record.
    std::optional<std::int64_t> row_version;
};
QV_JSON_RECORD_DECLARE(Vehicle);

}  // namespace qv::models
