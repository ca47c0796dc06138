/*
 * Maps the company settings and the display preferences to and from JSON. Whether a key may be
 * missing is decided by the marks in these tables together with the member types, not by the
 * initialisers alone. A new member therefore needs an entry here as well as its place in the
 * struct, or it is neither read nor written.
 */
#include "models/settings/company_settings.hpp"

#include "json/record.hpp"

namespace qv::models {

// A defaulted field that is absent keeps its struct initialiser: without reminder_days_before_due
// the value is 3, and without late_fee_type it is "percent". Unmarked members that are not
// optional, such as invoice_prefix and next_invoice_number, must be given. A mark on a new setting
// lets callers that do not know it yet still send their settings, but the setting then falls back
// to its initialiser.
QV_JSON_RECORD(CompanySettings,
               field("id", &Self::id),
               field("company_name", &Self::company_name),
               field("address_line1", &Self::address_line1),
               field("address_line2", &Self::address_line2),
               field("city", &Self::city),
               field("state", &Self::state),
               field("postal_code", &Self::postal_code),
               field("country", &Self::country),
               field("phone", &Self::phone),
               field("email", &Self::email),
               field("website", &Self::website),
               field("tax_id", &Self::tax_id),
               field("logo_path", &Self::logo_path),
               field("currency_code", &Self::currency_code),
               field("fiscal_year_start_month", &Self::fiscal_year_start_month),
               field("invoice_prefix", &Self::invoice_prefix),
               field("estimate_prefix", &Self::estimate_prefix),
               field("next_invoice_number", &Self::next_invoice_number),
               field("next_estimate_number", &Self::next_estimate_number),
               field("default_payment_terms", &Self::default_payment_terms),
               field("late_fee_enabled", &Self::late_fee_enabled, defaulted),
               field("late_fee_type", &Self::late_fee_type, defaulted),
               field("late_fee_value", &Self::late_fee_value, defaulted),
               field("late_fee_grace_days", &Self::late_fee_grace_days, defaulted),
               field("late_fee_repeat_days", &Self::late_fee_repeat_days, defaulted),
               field("reminder_enabled", &Self::reminder_enabled, defaulted),
               field("reminder_days_before_due", &Self::reminder_days_before_due, defaulted),
               field("reminder_days_after_due", &Self::reminder_days_after_due, defaulted),
               field("reminder_auto_send", &Self::reminder_auto_send, defaulted),
               field("entity_type", &Self::entity_type, defaulted),
               field("auto_send_recurring_invoices", &Self::auto_send_recurring_invoices, defaulted),
               field("default_reporting_basis", &Self::default_reporting_basis, defaulted),
               // Defaulted optionals: a short array may end before them.
               field("federal_depositor_status", &Self::federal_depositor_status, defaulted),
               field("state_employer_id", &Self::state_employer_id, defaulted),
               field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at));

// Nothing is defaulted here, so "system" and the accent colour in the struct do not stand in for
// missing keys; only the optional time stamps may be left off.
QV_JSON_RECORD(AppSettings,
               field("id", &Self::id),
               field("theme_mode", &Self::theme_mode),
               field("accent_color", &Self::accent_color),
               field("sidebar_collapsed", &Self::sidebar_collapsed),
               field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at));

}  // namespace qv::models
