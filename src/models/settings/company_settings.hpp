// The company's settings (row 1 of company_settings) and the display
// preferences (row 1 of app_settings). Members are in the records' field
// order, which is not the column order of the settings query.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

struct CompanySettings {
    std::int64_t id = 1;
    std::string company_name;
    std::optional<std::string> address_line1;
    std::optional<std::string> address_line2;
    std::optional<std::string> city;
    std::optional<std::string> state;
    std::optional<std::string> postal_code;
    std::optional<std::string> country;
    std::optional<std::string> phone;
    std::optional<std::string> email;
    std::optional<std::string> website;
    std::optional<std::string> tax_id;
    std::optional<std::string> logo_path;
    std::string currency_code;
    std::int32_t fiscal_year_start_month = 1;
    std::string invoice_prefix;
    std::string estimate_prefix;
    std::int32_t next_invoice_number = 0;
    std::int32_t next_estimate_number = 0;
    std::int32_t default_payment_terms = 0;  // days until an invoice is due
    bool late_fee_enabled = false;
    std::string late_fee_type = "percent";  // "percent" or "flat"
    double late_fee_value = 0;
    std::int32_t late_fee_grace_days = 0;
    std::int32_t late_fee_repeat_days = 0;  // days between repeated fees; 0: a single late fee
    bool reminder_enabled = false;
    std::int32_t reminder_days_before_due = 3;
    std::string reminder_days_after_due = "1,7,14";  // comma-separated day counts
    bool reminder_auto_send = false;
    std::string entity_type = "sole_proprietorship";
    bool auto_send_recurring_invoices = false;
    std::string default_reporting_basis = "accrual";  // "accrual" or "cash"
    std::optional<std::string> federal_depositor_status;
    std::optional<std::string> state_employer_id;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;

    bool operator==(const CompanySettings&) const = default;
};
// JSON: the 36 keys in member order. Fields from late_fee_enabled to
// default_reporting_basis take their initialisers when absent, the two payroll
// identifiers none; the array form needs all 36 elements.
QV_JSON_RECORD_DECLARE(CompanySettings);

struct AppSettings {
    std::int64_t id = 1;
    std::string theme_mode = "system";
    std::string accent_color = "#3b82f6";
    bool sidebar_collapsed = false;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;

    bool operator==(const AppSettings&) const = default;
};
// JSON: the six keys in member order; the time stamps may be absent or null.
QV_JSON_RECORD_DECLARE(AppSettings);

}  // namespace qv::models
