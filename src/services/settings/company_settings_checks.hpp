// The checks of the company settings record before it is saved. What is
// already stored is read as it is; only a save is refused.
#pragma once

#include "app_error.hpp"

namespace qv::models {
struct CompanySettings;
}

namespace qv::settings {

// Validation, first failure winning:
//   company_name empty after trimming  "Company name cannot be empty"
//   company_name with control characters or past kNameMaxChars (require_plain_text)
//   currency_code empty after trimming "Home currency code cannot be empty", or
//     with control characters or past kNameMaxChars
//   fiscal_year_start_month not 1-12   "Fiscal year start month must be a month from 1 (January) to 12 (December)"
//   tax_id set but not nine digits     "Enter the EIN as nine digits, such as 12-3456789, or leave it empty"
//     (one hyphen among the digits and blanks around them are allowed; empty means not set)
//   entity_type, default_reporting_basis, federal_depositor_status (when set)
//   and late_fee_type not one of their words (require_one_of)
//   a next invoice or estimate number below 0
//   default_payment_terms, the late fee's grace and repeat days or the
//   reminder days before due below 0   "{label} cannot be negative"
//   late_fee_value negative or not finite; a percentage above 100
//   reminder_days_after_due not whole day counts separated by commas (blank: none)
Status check_company_settings(const models::CompanySettings& s);

}  // namespace qv::settings
