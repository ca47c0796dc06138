// Whether a company must file its information returns electronically for a
// tax year: its W-2 forms and 1099-NEC forms against the mandate threshold
// (written only).
#pragma once

#include <cstdint>

#include "json/declare.hpp"

namespace qv::models {

// Returns counted at or above this many must be filed electronically.
inline constexpr std::int64_t kEfileMandateThreshold = 10;

struct EfileMandateStatus {
    std::int32_t tax_year = 0;
    std::int64_t w2_count = 0;        // employees paid in processed pay runs of the year or with prior payroll
    std::int64_t form1099_count = 0;  // vendors at or above the year's 1099 threshold
    std::int64_t total = 0;           // w2_count + form1099_count
    std::int64_t mandate_threshold = kEfileMandateThreshold;
    bool mandated = false;            // total >= mandate_threshold
};
QV_JSON_RECORD_DECLARE(EfileMandateStatus);

}  // namespace qv::models
