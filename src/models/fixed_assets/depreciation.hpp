// The depreciation records of the fixed-asset register: one month of an
// asset's schedule, one month end booked by a posting run, and the run.
// Amounts are dollars rounded to cents; dates are "YYYY-MM-DD".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// One month of a depreciation schedule.
struct DepreciationRow {
    std::string period_end;    // last day of the month
    double amount = 0.0;       // the month's depreciation (the posted amount when posted)
    double accumulated = 0.0;  // after this month, prior depreciation included
    double book_value = 0.0;   // cost less accumulated
    bool posted = false;       // a depreciation row is stored for this asset and month
};
QV_JSON_RECORD_DECLARE(DepreciationRow);

// One month end booked by a posting run: one journal entry for every asset
// depreciated that month.
struct DepreciationPosting {
    std::string period_end;
    std::int64_t journal_entry_id = 0;
    double amount = 0.0;       // the entry's total
    std::uint64_t assets = 0;  // assets depreciated in the month
};
QV_JSON_RECORD_DECLARE(DepreciationPosting);

// What a posting run booked, by month end ascending; total 0 when nothing.
struct DepreciationRun {
    std::vector<DepreciationPosting> entries;
    double total = 0.0;
};
QV_JSON_RECORD_DECLARE(DepreciationRun);

}  // namespace qv::models
