// Paid-time-off ledger rows, garnishment orders, the state withholding
// certificate description and their argument records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// One pto_ledger row as listed. `leave_type` and `kind` stay texts as stored.
struct PtoLedgerEntry {
    std::int64_t id = 0;
    std::string entry_date;
    std::string leave_type;  // "vacation" or "sick"
    std::string kind;        // "accrual", "used", "adjustment", "reversal"
    double hours = 0.0;
    double balance_after = 0.0;
    std::optional<std::int64_t> pay_run_id;
    std::optional<std::string> note;
};
QV_JSON_RECORD_DECLARE(PtoLedgerEntry);

// adjust_pto_balance: set one leave balance by hand.
struct AdjustPtoArgs {
    std::int64_t employee_id = 0;
    std::string leave_type;
    double balance = 0.0;
    std::string date;
    std::optional<std::string> note;  // defaulted to none
};
QV_JSON_RECORD_DECLARE(AdjustPtoArgs);

// One garnishment order (11 fields). `amount` is money per pay period for the
// fixed method; `percent` and `max_percent` are percents of disposable pay.
struct Garnishment {
    std::optional<std::int64_t> id;
    std::int64_t employee_id = 0;
    std::string garnishment_type;
    std::optional<std::string> description;
    std::string method;  // "fixed" or "percent"
    double amount = 0.0;
    double percent = 0.0;
    double max_percent = 0.0;
    std::int32_t priority = 0;
    bool is_active = true;
    std::optional<std::string> created_at;
};
QV_JSON_RECORD_DECLARE(Garnishment);

// One entry of a state certificate that the employee record carries.
struct StateCertificateField {
    std::string field;  // "allowances", "additional_allowances", "exemption_amount", ...
    std::string label;
    std::string help;
};
QV_JSON_RECORD_DECLARE(StateCertificateField);

// One choice of a state withholding certificate (a filing status or a rate
// table; written only); the value comes before the label.
struct StateCertificateOption {
    std::string value;  // stored when the choice is taken
    std::string label;  // shown for the choice
};
QV_JSON_RECORD_DECLARE(StateCertificateOption);

// What a state's withholding certificate looks like for one tax year.
struct StateCertificate {
    std::string state;  // trimmed, upper case
    std::optional<std::string> form;
    bool has_income_tax = false;
    bool uses_federal_w4 = false;
    std::vector<StateCertificateField> fields;
    std::vector<double> elected_rates;  // fractions
    std::vector<StateCertificateOption> filing_statuses;
    std::vector<StateCertificateOption> rate_tables;
    std::vector<std::string> notes;
};
QV_JSON_RECORD_DECLARE(StateCertificate);

// get_state_certificate; an absent year is the current calendar year.
struct StateCertificateArgs {
    std::string state;
    std::optional<std::int32_t> tax_year;
};
QV_JSON_RECORD_DECLARE(StateCertificateArgs);

}  // namespace qv::models
