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
//   fiscal_year_start_month not 1-12   "Fiscal year start month must be a month from 1 (January) to 12 (December)"
Status check_company_settings(const models::CompanySettings& s);

}  // namespace qv::settings
