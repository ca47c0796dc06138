// The mileage rate list filter of get_mileage_rates (front end and remote).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// Every field optional (absent or null: none); the array form still needs all
// four elements. Callers that find no `filter` entry apply no filter.
struct MileageRateFilter {
    std::optional<std::string> rate_type;
    std::optional<std::string> effective_after;  // "%Y-%m-%d"
    std::optional<std::int32_t> page;
    std::optional<std::int32_t> per_page;
};
QV_JSON_RECORD_DECLARE(MileageRateFilter);

}  // namespace qv::models
