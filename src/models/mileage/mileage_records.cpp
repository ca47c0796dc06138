/*
 * Holds the JSON texts of the two mileage enums and the field tables of the rate record and the
 * vehicle filter. Records that carry such an enum, as MileageRate does, rely on these texts.
 */
#include "models/mileage/mileage_records.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_ENUM(MileageStatus, {Self::Pending, "pending"}, {Self::Approved, "approved"},
             {Self::Reimbursed, "reimbursed"});
QV_JSON_ENUM(MileageRateType, {Self::Standard, "standard"}, {Self::Custom, "custom"});

// A rate sent without rate_type reads as Standard, the member's initial value.
QV_JSON_RECORD(MileageRate, field("id", &Self::id), field("effective_date", &Self::effective_date),
               field("rate_per_mile", &Self::rate_per_mile), field("rate_type", &Self::rate_type, defaulted),
               field("notes", &Self::notes), field("created_at", &Self::created_at));
QV_JSON_RECORD(VehicleFilter, field("is_active", &Self::is_active), field("search", &Self::search),
               field("page", &Self::page), field("per_page", &Self::per_page));

}  // namespace qv::models
