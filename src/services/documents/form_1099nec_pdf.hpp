// Copy B of Form 1099-NEC for every vendor of a tax year whose reportable
// payments reach the year's threshold (600.00 before 2026, 2000.00 from
// 2026): one plain US Letter page (216 × 279 mm) per recipient with payer,
// recipient, their tax ids, the address and the box 1 amount, marked as a
// prepared draft. Reads only.
#pragma once

#include <cstdint>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}

namespace qv::documents {

// Pages in the 1099 report's order (by the vendor's name). Errors: the
// report's or the company settings' own; not found "No 1099-NEC recipients
// for {year}" when no vendor reaches the threshold; "Failed to save PDF: {}".
Result<std::vector<std::uint8_t>> build_1099nec_copy_b_pdf(db::Database& db, std::int32_t tax_year);

}  // namespace qv::documents
