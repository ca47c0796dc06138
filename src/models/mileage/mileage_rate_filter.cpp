/*
 * Maps the rate list filter to and from JSON; effective_after is read as text, so its date form is
 * not checked here.
 */
#include "models/mileage/mileage_rate_filter.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(MileageRateFilter,
               field("rate_type", &Self::rate_type),
               field("effective_after", &Self::effective_after),
               field("page", &Self::page),
               field("per_page", &Self::per_page));

}  // namespace qv::models
