// The two Form 941 adjustment lines payroll cannot know (line 8 sick pay,
// line 9 tips and group-term life insurance), entered by hand per quarter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app_error.hpp"
#include "models/payroll_tax/tax_returns.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll_tax {

// Both calls first refuse a year outside the tax tables' years: "Year must be
// from 2000 to 2100, ..." (util/field_checks).

// The stored row, or 0, 0 and no note without one. The quarter is not checked.
Result<models::Form941Adjustments> load_941_adjustments(db::Database& db, std::int32_t year, std::int32_t quarter);

// Quarter outside 1..4: Validation "Quarter must be 1–4"; an amount past the
// limit "Sick pay adjustment is more than the program can hold" (or "Tips
// and group-term life adjustment ..."). The note is trimmed
// (empty: none). Both amounts below half a cent and no note delete the row;
// otherwise the amounts are stored rounded to cents, replacing the quarter's
// row.
Status store_941_adjustments(db::Database& db, std::int32_t year, std::int32_t quarter, double sick_pay,
                             double tips_gtl, const std::optional<std::string>& note);

}  // namespace qv::payroll_tax
