#include "services/settings/company_settings_checks.hpp"

#include <cctype>
#include <string>

#include "models/settings/company_settings.hpp"
#include "util/field_checks.hpp"

namespace qv::settings {

namespace {

// An EIN as people write it: nine digits, with at most one hyphen among them
// ("12-3456789" or "123456789"); blanks around it do not count.
bool is_ein(const std::string& text) {
    int digits = 0, hyphens = 0;
    std::size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
    if (first == std::string::npos) return true;
    for (std::size_t i = first; i <= last; ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if (std::isdigit(ch)) ++digits;
        else if (ch == '-' && digits > 0) ++hyphens;
        else return false;
    }
    return digits == 9 && hyphens <= 1 && text[last] != '-';
}

}  // namespace

Status check_company_settings(const models::CompanySettings& s) {
    if (auto r = require_non_empty(s.company_name, "Company name"); !r) return r;
    if (auto r = require_plain_text(s.company_name, kNameMaxChars, "Company name"); !r) return r;
    if (s.fiscal_year_start_month < 1 || s.fiscal_year_start_month > 12)
        return fail(AppError::validation(
            "Fiscal year start month must be a month from 1 (January) to 12 (December)"));
    if (s.tax_id && !is_ein(*s.tax_id))
        return fail(AppError::validation("Enter the EIN as nine digits, such as 12-3456789, or leave it empty"));
    return {};
}

}  // namespace qv::settings
