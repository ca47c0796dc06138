// Records of the receivables and payables aging: the buckets of open amounts
// by days past due, one row per party, and the report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// Open amounts by days between the due date and the report's date.
struct AgingBuckets {
    double current = 0.0;     // not yet past due (0 days or fewer)
    double days_1_30 = 0.0;
    double days_31_60 = 0.0;
    double days_61_90 = 0.0;
    double over_90 = 0.0;
    double total = 0.0;       // the five buckets' sum
};
QV_JSON_RECORD_DECLARE(AgingBuckets);
using AgingTotals = AgingBuckets;

// One customer or vendor with an open total.
struct AgingRow {
    std::int64_t id = 0;
    std::string name;
    double current = 0.0;
    double days_1_30 = 0.0;
    double days_31_60 = 0.0;
    double days_61_90 = 0.0;
    double over_90 = 0.0;
    double total = 0.0;
};
QV_JSON_RECORD_DECLARE(AgingRow);

struct AgingReport {
    std::string as_of_date;
    std::vector<AgingRow> items;  // by descending total
    AgingBuckets totals;
};
QV_JSON_RECORD_DECLARE(AgingReport);

}  // namespace qv::models
