/*
 * Decides whether a company settings record is fit to be saved, answering success or the first
 * rule it breaks. check_company_settings goes through the fields one after another and returns at
 * the first failure, so the order of its tests decides which message comes back. The local helpers
 * judge the tax id, the reminder list and the sign of day counts, while the general text, choice
 * and percentage rules come from the shared field checks. The record is only read: blanks that a
 * check tolerates are still in the text afterwards.
 */
#include "services/settings/company_settings_checks.hpp"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "models/settings/company_settings.hpp"
#include "util/field_checks.hpp"

namespace qv::settings {

namespace {

// An EIN as people write it: nine digits, with at most one hyphen among them
// ("12-3456789" or "123456789"); blanks around it do not count.
bool is_ein(const std::string& text) {
    // For "12-3456789" the loop ends with digits 9 and hyphens 1, which passes. "12-34-56789" also
    // has nine digits but two hyphens and is refused.
    int digits = 0, hyphens = 0;
    std::size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
    // Blank text passes because it means no EIN. Returning here also keeps npos out of the loop
    // and of text[last] below.
    if (first == std::string::npos) return true;
    for (std::size_t i = first; i <= last; ++i) {
        // std::isdigit is only defined for unsigned char values and EOF, so a plain char holding a
        // negative value must be converted first.
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if (std::isdigit(ch)) ++digits;
        else if (ch == '-' && digits > 0) ++hyphens;
        else return false;
    }
    // The loop refuses a hyphen before the first digit; the last test refuses one after the ninth,
    // as in "123456789-".
    return digits == 9 && hyphens <= 1 && text[last] != '-';
}

// "1,7,14": whole day counts from 0 up, separated by commas (blanks around
// each allowed, and an empty place between two commas passed over, as the
// reminders and the settings screen read the list); the empty text is no
// reminders after the due date.
bool is_day_list(std::string_view text) {
    // Each pass judges the text before the next comma and then drops it with its comma. In "1,
    // 7,14" the parts are "1", " 7" and "14", and the last has no comma after it, which ends the
    // loop.
    while (true) {
        const std::size_t comma = text.find(',');
        std::string_view part = text.substr(0, comma);
        const std::size_t first = part.find_first_not_of(" \t");
        // A blank part is never an error. With no comma left the list is finished, so "" and
        // "1,7," both pass; otherwise the scan goes on behind the comma, as for "1,,7".
        if (first == std::string_view::npos) {
            if (comma == std::string_view::npos) return true;
            text.remove_prefix(comma + 1);
            continue;
        }
        part = part.substr(first, part.find_last_not_of(" \t") - first + 1);
        // At most five characters, so the largest day count is 99999 and the number stays well
        // inside 32 bits. Leading zeros count towards the five.
        if (part.size() > 5) return false;
        // Digits only, so a sign, a decimal point or a blank inside the number refuses the whole
        // list.
        for (char ch : part)
            if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
        if (comma == std::string_view::npos) return true;
        text.remove_prefix(comma + 1);
    }
}

// Zero passes. The label opens the message, so it is written as the start of a sentence.
Status require_days(std::int32_t days, std::string_view label) {
    if (days < 0) return fail(AppError::validation(std::string(label) + " cannot be negative"));
    return {};
}

}  // namespace

Status check_company_settings(const models::CompanySettings& s) {
    if (auto r = require_non_empty(s.company_name, "Company name"); !r) return r;
    if (auto r = require_plain_text(s.company_name, kNameMaxChars, "Company name"); !r) return r;
    // Every amount without a currency of its own is in this one.
    if (auto r = require_non_empty(s.currency_code, "Home currency code"); !r) return r;
    if (auto r = require_plain_text(s.currency_code, kNameMaxChars, "Home currency code"); !r) return r;
    if (s.fiscal_year_start_month < 1 || s.fiscal_year_start_month > 12)
        return fail(AppError::validation(
            "Fiscal year start month must be a month from 1 (January) to 12 (December)"));
    // An unset tax id is skipped, and a set but blank one passes inside is_ein.
    if (s.tax_id && !is_ein(*s.tax_id))
        return fail(AppError::validation("Enter the EIN as nine digits, such as 12-3456789, or leave it empty"));
    if (auto r = require_one_of(s.entity_type,
                                {"sole_proprietorship", "llc", "llc_s_corp", "llc_c_corp", "s_corp", "c_corp",
                                 "partnership", "nonprofit"},
                                "Entity type");
        !r)
        return r;
    if (auto r = require_one_of(s.default_reporting_basis, {"accrual", "cash"}, "Default reporting basis"); !r)
        return r;
    // Unset is accepted here, unlike the entity type and the reporting basis, which must be one of
    // their words.
    if (s.federal_depositor_status)
        if (auto r = require_one_of(*s.federal_depositor_status, {"under_2500", "monthly", "semiweekly"},
                                    "Federal depositor status");
            !r)
            return r;
    if (s.next_invoice_number < 0 || s.next_estimate_number < 0)
        return fail(AppError::validation("The next invoice and estimate numbers cannot be negative"));
    if (auto r = require_days(s.default_payment_terms, "Default payment terms"); !r) return r;
    if (auto r = require_one_of(s.late_fee_type, {"percent", "flat"}, "Late fee type"); !r) return r;
    // The finite test is needed beside the sign test: NaN < 0 is false, and so is infinity < 0, so
    // both would pass the second test alone.
    if (!std::isfinite(s.late_fee_value) || s.late_fee_value < 0)
        return fail(AppError::validation("Late fee amount cannot be negative"));
    // Only a percentage has an upper limit; a flat fee may be any finite amount from 0 up. The
    // type is already known to be one of the two words here.
    if (s.late_fee_type == "percent")
        if (auto r = require_percent_range(s.late_fee_value, "Late fee percentage"); !r) return r;
    if (auto r = require_days(s.late_fee_grace_days, "Late fee grace days"); !r) return r;
    if (auto r = require_days(s.late_fee_repeat_days, "Days between repeated late fees"); !r) return r;
    if (auto r = require_days(s.reminder_days_before_due, "Reminder days before the due date"); !r) return r;
    if (!is_day_list(s.reminder_days_after_due))
        return fail(AppError::validation(
            "Reminder days after the due date must be whole numbers of days separated by commas, such as 1,7,14"));
    return {};
}

}  // namespace qv::settings
