// The two payroll requests that end or replace something already paid: an
// employee's termination (with its optional final paycheck) and the reissue
// of a printed paycheck, with the remote argument records that carry them.
// Reading checks only JSON types; the services check ids and dates.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// terminate_employee. The array form may stop after `termination_date`.
struct TerminationRequest {
    std::int64_t employee_id = 0;               // required
    std::string termination_date;               // required, "%Y-%m-%d": the last day worked
    std::optional<std::string> final_pay_date;  // none: no final paycheck is made
    bool pay_out_vacation = false;              // pay the vacation balance on the final check
    std::optional<std::string> reason;          // kept for the employer's records
};
QV_JSON_RECORD_DECLARE(TerminationRequest);

// reissue_paycheck: replaces the printed check of one employee on one pay run.
struct ReissuePaycheck {
    std::int64_t pay_run_id = 0;        // required
    std::int64_t employee_id = 0;       // required
    std::string new_check_number;       // required, as typed (the service wants 1 to 12 digits)
    std::string date;                   // required, "%Y-%m-%d": the new check's date
    std::optional<std::string> reason;  // why the check is replaced
};
QV_JSON_RECORD_DECLARE(ReissuePaycheck);

// Remote terminate_employee.
struct TerminateArgs {
    TerminationRequest request;  // required
};
QV_JSON_RECORD_DECLARE(TerminateArgs);

// Remote reissue_paycheck.
struct ReissueArgs {
    ReissuePaycheck request;  // required
};
QV_JSON_RECORD_DECLARE(ReissueArgs);

}  // namespace qv::models
