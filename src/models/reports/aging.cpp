#include "models/reports/aging.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(AgingBuckets,
               field("current", &Self::current),
               field("days_1_30", &Self::days_1_30),
               field("days_31_60", &Self::days_31_60),
               field("days_61_90", &Self::days_61_90),
               field("over_90", &Self::over_90),
               field("total", &Self::total));

QV_JSON_RECORD(AgingRow,
               field("id", &Self::id),
               field("name", &Self::name),
               field("current", &Self::current),
               field("days_1_30", &Self::days_1_30),
               field("days_31_60", &Self::days_31_60),
               field("days_61_90", &Self::days_61_90),
               field("over_90", &Self::over_90),
               field("total", &Self::total));

QV_JSON_RECORD(AgingReport,
               field("as_of_date", &Self::as_of_date),
               field("items", &Self::items),
               field("totals", &Self::totals));

}  // namespace qv::models
