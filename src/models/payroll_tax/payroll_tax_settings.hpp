// Payroll tax setting rows read by the payroll areas: workers' compensation
// classes, recorded tax payments and the two row sets of the withholding
// reclassification notice. Amounts are dollars.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// One workers_comp_classes row (6 fields).
struct WorkersCompClass {
    std::optional<std::int64_t> id;
    std::string code;
    std::optional<std::string> description;
    std::optional<std::string> state;
    double rate_per_100 = 0.0;  // premium per $100 of wages
    bool is_active = true;  // a missing key reads as active
};
QV_JSON_RECORD_DECLARE(WorkersCompClass);

// One tax_payments row (11 fields), with whom it was paid to: a payment of
// state withholding or SUTA may name its state, one of a local tax names the
// tax (both kept in the row's tax_type as "{kind}:{state}" or "local_tax:{id}").
struct TaxPayment {
    std::optional<std::int64_t> id;
    std::string tax_type;  // the kind alone ("state_withholding", "local_tax", ..)
    std::string payment_date;
    double amount = 0.0;
    std::string period_start;
    std::string period_end;
    std::optional<std::string> reference_number;
    std::optional<std::string> notes;
    std::optional<std::int64_t> bank_account_id;
    std::optional<std::int64_t> journal_entry_id;
    std::optional<std::string> created_at;
    std::optional<std::string> state_code;     // state withholding and SUTA only; two letters
    std::optional<std::int64_t> local_tax_id;  // local tax only
};
QV_JSON_RECORD_DECLARE(TaxPayment);

// The reclassified withholding of processed pay runs by state, year and quarter.
struct WithholdingReclassPeriod {
    std::optional<std::string> state;
    std::int32_t year = 0;
    std::int32_t quarter = 0;
    double state_amount = 0.0;
    double federal_amount = 0.0;
    std::int64_t paychecks = 0;
    std::int64_t employees = 0;
};
QV_JSON_RECORD_DECLARE(WithholdingReclassPeriod);

// A processed paycheck whose other deductions were left unresolved.
struct WithholdingReclassPaycheck {
    std::int64_t payroll_item_id = 0;
    std::int64_t pay_run_id = 0;
    std::string pay_date;
    std::int64_t employee_id = 0;
    std::string employee_name;
    std::optional<std::string> state;
    double amount = 0.0;
    double state_extra_now = 0.0;
    double legacy_federal_now = 0.0;
};
QV_JSON_RECORD_DECLARE(WithholdingReclassPaycheck);

}  // namespace qv::models
