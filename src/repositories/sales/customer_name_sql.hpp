// The customer's display name as SQL over a customers row aliased `c`: the
// company name trimmed of spaces when that is not empty, else the first and
// last names (a missing one taken as empty) joined by one blank and trimmed
// when that is not empty. One text for every query that names a customer.
#pragma once

#include <string_view>

namespace qv::repo {

// NULL when the customer has no name at all, or when the customer row is
// missing (left joins).
inline constexpr std::string_view kCustomerDisplayNameSql =
    "COALESCE(NULLIF(TRIM(c.company_name), ''), "
    "NULLIF(TRIM(COALESCE(c.first_name, '') || ' ' || COALESCE(c.last_name, '')), ''))";

// The same, never NULL: the empty text when there is no name.
inline constexpr std::string_view kCustomerListedNameSql =
    "COALESCE(NULLIF(TRIM(c.company_name), ''), "
    "NULLIF(TRIM(COALESCE(c.first_name, '') || ' ' || COALESCE(c.last_name, '')), ''), '')";

// The name a report lists a customer by: the display name, else
// "Customer {id}" for a customer with no name at all (never NULL for a
// customers row that exists).
inline constexpr std::string_view kCustomerReportNameSql =
    "COALESCE(NULLIF(TRIM(c.company_name), ''), "
    "NULLIF(TRIM(COALESCE(c.first_name, '') || ' ' || COALESCE(c.last_name, '')), ''), "
    "'Customer ' || c.id)";

}  // namespace qv::repo
