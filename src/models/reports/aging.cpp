/*
 * Binds the aging report to its JSON keys: the date, one AgingRow per party and the totals as
 * AgingBuckets.
 */
#include "models/reports/aging.hpp"

#include "json/record.hpp"

namespace qv::models {

// total is written as the struct holds it; nothing here adds up the buckets.
QV_JSON_RECORD(AgingBuckets,
               field("current", &Self::current, money),
               field("days_1_30", &Self::days_1_30, money),
               field("days_31_60", &Self::days_31_60, money),
               field("days_61_90", &Self::days_61_90, money),
               field("over_90", &Self::over_90, money),
               field("total", &Self::total, money));

// The buckets are repeated flat beside id and name, not nested, so a bucket added or renamed in
// AgingBuckets must be changed here as well.
QV_JSON_RECORD(AgingRow,
               field("id", &Self::id),
               field("name", &Self::name),
               field("current", &Self::current, money),
               field("days_1_30", &Self::days_1_30, money),
               field("days_31_60", &Self::days_31_60, money),
               field("days_61_90", &Self::days_61_90, money),
               field("over_90", &Self::over_90, money),
               field("total", &Self::total, money));

QV_JSON_RECORD(AgingReport,
               field("as_of_date", &Self::as_of_date),
               field("items", &Self::items),
               field("totals", &Self::totals));

}  // namespace qv::models
