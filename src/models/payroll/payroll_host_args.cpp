/*
 * Maps the tax payment, workers' compensation and quarter arguments to JSON; only
 * include_overtime_premium may be left out, and it then reads as false.
 */
#include "models/payroll/payroll_host_args.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(TaxPaymentArgs, field("payment", &Self::payment));
QV_JSON_RECORD(WorkersCompReportArgs, field("start_date", &Self::start_date), field("end_date", &Self::end_date),
               field("include_overtime_premium", &Self::include_overtime_premium, defaulted));
QV_JSON_RECORD(QuarterArgs, field("year", &Self::year), field("quarter", &Self::quarter));

}  // namespace qv::models
