// Argument records of the LAN host's payroll commands that carry a tax
// payment, a quarter or a workers' compensation period (the year, period
// and final-pay plan records are declared beside their other users). Reading checks
// only JSON types; the services check dates, years and quarters.
#pragma once

#include <cstdint>
#include <string>

#include "json/declare.hpp"
#include "models/ledger/ledger_args.hpp"             // PeriodArgs (withholdings owed, new-hire report)
#include "models/payroll/employment_lifecycle.hpp"   // FinalPayArgs (plan_final_pay)
#include "models/payroll_tax/payroll_tax_settings.hpp"
#include "models/purchases/form_1099.hpp"            // TaxYearArgs (SUTA rates, e-file mandate, 1099 accounts)

namespace qv::models {

// create_tax_payment.
struct TaxPaymentArgs {
    TaxPayment payment;  // required
};
QV_JSON_RECORD_DECLARE(TaxPaymentArgs);

// get_workers_comp_report.
struct WorkersCompReportArgs {
    std::string start_date;                 // required
    std::string end_date;                   // required
    bool include_overtime_premium = false;  // defaulted
};
QV_JSON_RECORD_DECLARE(WorkersCompReportArgs);

// A quarterly federal return (get_form_941, render_form_941_pdf); any 32-bit
// quarter reads, the return refuses one outside 1 to 4.
struct QuarterArgs {
    std::int32_t year = 0;     // required
    std::int32_t quarter = 0;  // required
};
QV_JSON_RECORD_DECLARE(QuarterArgs);

}  // namespace qv::models
