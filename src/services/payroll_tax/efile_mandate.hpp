// Whether the company must file its information returns electronically for
// a tax year: W-2 forms plus 1099-NEC forms against a threshold of 10.
#pragma once

#include <cstdint>

#include "app_error.hpp"
#include "models/payroll_tax/efile_mandate.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll_tax {

// w2_count: employees paid in processed pay runs of the year or with prior
// payroll for it (each once; a failing count reads as 0). form1099_count:
// the vendors of the year's 1099 report at the year's default threshold (600
// through 2025, 2000 from 2026); its failure is the call's. Mandated from a
// total of 10. A year outside the tax tables' years is refused first: "Tax
// year must be from 2000 to 2100, ..." (util/field_checks).
Result<models::EfileMandateStatus> efile_mandate_status(db::Database& db, std::int32_t tax_year);
inline Result<models::EfileMandateStatus> compute_efile_mandate(db::Database& db, std::int32_t tax_year) {
    return efile_mandate_status(db, tax_year);
}

}  // namespace qv::payroll_tax
