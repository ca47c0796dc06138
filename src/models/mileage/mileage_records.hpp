// Mileage value sets, the mileage rate record, and the vehicle list filter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// "pending", "approved", "reimbursed"; a trip read without a status is pending.
enum class MileageStatus { Pending, Approved, Reimbursed };
QV_JSON_ENUM_DECLARE(MileageStatus);

// "standard", "custom".
enum class MileageRateType { Standard, Custom };
QV_JSON_ENUM_DECLARE(MileageRateType);

// A rate per mile in effect from a date (dollars per mile).
struct MileageRate {
    std::optional<std::int64_t> id;
    std::string effective_date;  // required
    double rate_per_mile = 0;    // required
    MileageRateType rate_type = MileageRateType::Standard;  // defaulted
    std::optional<std::string> notes;
    std::optional<std::string> created_at;
};
QV_JSON_RECORD_DECLARE(MileageRate);

// get_vehicles; every field optional.
struct VehicleFilter {
    std::optional<bool> is_active = std::nullopt;
    std::optional<std::string> search = std::nullopt;
    std::optional<std::int32_t> page = std::nullopt;
    std::optional<std::int32_t> per_page = std::nullopt;
};
QV_JSON_RECORD_DECLARE(VehicleFilter);

}  // namespace qv::models
