/*
 * Maps the final-pay plan, its arguments and the new-hire report line to JSON, with each table in
 * the struct's field order because that is the order of the written keys.
 */
#include "models/payroll/employment_lifecycle.hpp"

#include "json/record.hpp"

namespace qv::models {

// `vacation_payout` is the one amount marked as money; `hourly_rate` stays unmarked, as it carries
// 6 decimals.
QV_JSON_RECORD(FinalPayPlan, field("employee_id", &Self::employee_id), field("employee_name", &Self::employee_name),
               field("pay_type", &Self::pay_type), field("termination_date", &Self::termination_date),
               field("paid_through", &Self::paid_through), field("period_start", &Self::period_start),
               field("period_end", &Self::period_end), field("regular_hours", &Self::regular_hours),
               field("overtime_hours", &Self::overtime_hours), field("double_time_hours", &Self::double_time_hours),
               field("hours_from", &Self::hours_from), field("hourly_rate", &Self::hourly_rate),
               field("vacation_balance", &Self::vacation_balance),
               field("vacation_payout", &Self::vacation_payout, money));

QV_JSON_RECORD(FinalPayArgs, field("employee_id", &Self::employee_id),
               field("termination_date", &Self::termination_date));

// `overdue` depends on the day the row is made: a hire of 2026-03-20 is due on 2026-04-09 and,
// while unreported, turns overdue on 2026-04-10.
QV_JSON_RECORD(NewHireReportRow, field("employee_id", &Self::employee_id), field("name", &Self::name),
               field("hire_date", &Self::hire_date), field("due_date", &Self::due_date),
               field("state", &Self::state), field("work_state", &Self::work_state),
               field("address", &Self::address), field("ssn_last_four", &Self::ssn_last_four),
               field("reported_on", &Self::reported_on), field("overdue", &Self::overdue));

}  // namespace qv::models
