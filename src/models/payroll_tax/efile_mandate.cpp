#include "models/payroll_tax/efile_mandate.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(EfileMandateStatus,
               field("tax_year", &Self::tax_year),
               field("w2_count", &Self::w2_count),
               field("form1099_count", &Self::form1099_count),
               field("total", &Self::total),
               field("mandate_threshold", &Self::mandate_threshold),
               field("mandated", &Self::mandated));

}  // namespace qv::models
