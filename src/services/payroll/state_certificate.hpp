// What a state's withholding certificate looks like to payroll for one tax
// year: form name, whether the state taxes wages, which certificate entries
// the employee record carries (labels and help worded for the state and
// filled with the year's amounts), and the choices to offer. Nothing stored.
#pragma once

#include <cstdint>
#include <string_view>

#include "app_error.hpp"
#include "models/payroll/payroll_records.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll {

// The code trimmed and upper-cased; the year's table, else the state's newest
// active table, else none. Refused before any lookup, in this order: a code
// that is not one of the 50 states or DC ("State must be the two-letter code
// of a US state (such as TX)") and a year outside the tax tables' years ("Tax
// year must be from 2000 to 2100, ..."), both util/field_checks. Otherwise
// only the two lookups can fail (database error).
Result<models::StateCertificate> describe_state_certificate(db::Database& db, std::string_view state_code,
                                                            std::int32_t tax_year);

// True for MS and CO (ASCII case ignored): the certificate carries a dollar
// exemption amount.
bool uses_exemption_amount(std::string_view state_code);

}  // namespace qv::payroll
