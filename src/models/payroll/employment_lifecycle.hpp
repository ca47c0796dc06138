// What the leaving and returning of an employee reads back: the plan of a
// final paycheck and one line of the new-hire report, with the remote
// argument record of the plan. Dates are "%Y-%m-%d" texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// What a final paycheck should cover, written in this field order.
struct FinalPayPlan {
    std::int64_t employee_id = 0;
    std::string employee_name;                // first name, one blank, last name
    std::string pay_type;                     // "salary" or "hourly"
    std::string termination_date;             // as given
    std::optional<std::string> paid_through;  // end of the latest processed regular period paying them
    std::string period_start;
    std::string period_end;                   // the termination date
    double regular_hours = 0.0;               // 2 decimals
    double overtime_hours = 0.0;
    double double_time_hours = 0.0;
    std::string hours_from;                   // "workdays", "time_tracking" or "none"
    double hourly_rate = 0.0;                 // 6 decimals
    double vacation_balance = 0.0;            // hours, 2 decimals, never negative
    double vacation_payout = 0.0;             // cents
};
QV_JSON_RECORD_DECLARE(FinalPayPlan);

// Remote plan_final_pay.
struct FinalPayArgs {
    std::int64_t employee_id = 0;  // required
    std::string termination_date;  // required
};
QV_JSON_RECORD_DECLARE(FinalPayArgs);

// One hire to report to the state's new-hire registry, in this field order.
struct NewHireReportRow {
    std::int64_t employee_id = 0;
    std::string name;                          // first name, one blank, last name
    std::string hire_date;                     // as stored
    std::string due_date;                      // 20 days after the hire date; empty when that is no date
    std::optional<std::string> state;
    std::optional<std::string> work_state;
    std::string address;                       // "line1 line2, city, state postal", ends trimmed
    std::optional<std::string> ssn_last_four;
    std::optional<std::string> reported_on;
    bool overdue = false;                      // unreported and due before today
};
QV_JSON_RECORD_DECLARE(NewHireReportRow);

}  // namespace qv::models
