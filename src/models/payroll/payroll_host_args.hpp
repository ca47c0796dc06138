// Argument records of the LAN host's payroll commands that carry a tax
// payment, a year, a quarter, a period or a final-pay plan. Reading checks
// only JSON types; the services check dates, years and quarters.
#pragma once

#include <cstdint>
#include <string>

#include "json/declare.hpp"
#include "models/payroll_tax/payroll_tax_settings.hpp"

namespace qv::models {

// create_tax_payment.
struct TaxPaymentArgs {
    TaxPayment payment;  // required
};
QV_JSON_RECORD_DECLARE(TaxPaymentArgs);

// A tax year (get_states_missing_suta_rate, get_efile_mandate_status,
// get_1099_accounts); outside the 32-bit range is refused.
struct TaxYearArgs {
    std::int32_t tax_year = 0;  // required
};
QV_JSON_RECORD_DECLARE(TaxYearArgs);

// plan_final_pay.
struct FinalPayArgs {
    std::int64_t employee_id = 0;  // required
    std::string termination_date;  // required
};
QV_JSON_RECORD_DECLARE(FinalPayArgs);

// get_workers_comp_report.
struct WorkersCompReportArgs {
    std::string start_date;                 // required
    std::string end_date;                   // required
    bool include_overtime_premium = false;  // defaulted
};
QV_JSON_RECORD_DECLARE(WorkersCompReportArgs);

// The payroll report period (get_withholdings_owed, get_new_hire_report).
// The sales-tax record of this name (models::sales_tax::PeriodArgs) is another.
struct PeriodArgs {
    std::string start_date;  // required
    std::string end_date;    // required
};
QV_JSON_RECORD_DECLARE(PeriodArgs);

// A quarterly federal return (get_form_941, render_form_941_pdf); any 32-bit
// quarter reads, the return refuses one outside 1 to 4.
struct QuarterArgs {
    std::int32_t year = 0;     // required
    std::int32_t quarter = 0;  // required
};
QV_JSON_RECORD_DECLARE(QuarterArgs);

}  // namespace qv::models
