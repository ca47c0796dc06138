#include "services/settings/company_settings_checks.hpp"

#include "models/settings/company_settings.hpp"
#include "util/field_checks.hpp"

namespace qv::settings {

Status check_company_settings(const models::CompanySettings& s) {
    if (auto r = require_non_empty(s.company_name, "Company name"); !r) return r;
    if (s.fiscal_year_start_month < 1 || s.fiscal_year_start_month > 12)
        return fail(AppError::validation(
            "Fiscal year start month must be a month from 1 (January) to 12 (December)"));
    return {};
}

}  // namespace qv::settings
