// The figures of the mileage screen: the totals of the trips, one line per
// vehicle, project or customer, and the outcome of a reimbursement.
#pragma once

#include <cstdint>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// Plain sums of the stored values (miles, dollars), not rounded; zeros when no
// trip matches. The three counts cover every status whatever the filter says.
struct MileageSummary {
    std::int64_t total_entries = 0;
    double total_miles = 0.0;
    double total_amount = 0.0;
    std::int64_t pending_count = 0;
    std::int64_t approved_count = 0;
    std::int64_t reimbursed_count = 0;
};
QV_JSON_RECORD_DECLARE(MileageSummary);

// One group of trips: the vehicle, project or customer id (0 for trips
// without one) and its name ("No Vehicle", "No Project", "No Customer").
struct MileageGroupSummary {
    std::int64_t group_id = 0;
    std::string group_name;
    std::int64_t total_entries = 0;
    double total_miles = 0.0;
    double total_amount = 0.0;
};
QV_JSON_RECORD_DECLARE(MileageGroupSummary);

// A posted reimbursement: its journal entry, the number of distinct trips
// paid and the dollars paid (rounded to cents).
struct MileageReimbursement {
    std::int64_t journal_entry_id = 0;
    std::uint64_t entries = 0;
    double total = 0.0;
};
QV_JSON_RECORD_DECLARE(MileageReimbursement);

}  // namespace qv::models
