/*
 * Maps the termination and reissue requests to JSON, each with a wrapper that holds it under the
 * single key request.
 */
#include "models/payroll/payroll_requests.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(TerminationRequest,
               field("employee_id", &Self::employee_id),
               field("termination_date", &Self::termination_date),
               field("final_pay_date", &Self::final_pay_date, defaulted),
               field("pay_out_vacation", &Self::pay_out_vacation, defaulted),
               field("reason", &Self::reason, defaulted));

// The reason may be none but is not marked defaulted, unlike the one in the termination request;
// new_check_number is text, so leading zeros such as 00123 survive reading.
QV_JSON_RECORD(ReissuePaycheck,
               field("pay_run_id", &Self::pay_run_id),
               field("employee_id", &Self::employee_id),
               field("new_check_number", &Self::new_check_number),
               field("date", &Self::date),
               field("reason", &Self::reason));

QV_JSON_RECORD(TerminateArgs, field("request", &Self::request));
QV_JSON_RECORD(ReissueArgs, field("request", &Self::request));

}  // namespace qv::models
