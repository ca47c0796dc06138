/*
 * Maps the workers' compensation report, its class lines and the class assignment argument to
 * JSON.
 */
#include "models/payroll/workers_comp.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(EmployeeClassArgs, field("employee_id", &Self::employee_id), field("class_id", &Self::class_id));

// `rate_per_100` is a rate and carries no `money`. Gross wages of 10000 less 500 of overtime
// premium and 300 of tips leave 9200 reportable; at a rate of 2.50 the premium is 230. The line
// without a class has rate 0, so its premium is 0 even when its payroll is not.
QV_JSON_RECORD(WorkersCompReportLine,
               field("class_id", &Self::class_id),
               field("code", &Self::code),
               field("description", &Self::description),
               field("rate_per_100", &Self::rate_per_100),
               field("employee_count", &Self::employee_count),
               field("gross_wages", &Self::gross_wages, money),
               field("overtime_premium", &Self::overtime_premium, money),
               field("tips", &Self::tips, money),
               field("reportable_payroll", &Self::reportable_payroll, money),
               field("premium", &Self::premium, money));

QV_JSON_RECORD(WorkersCompReport,
               field("start_date", &Self::start_date),
               field("end_date", &Self::end_date),
               field("include_overtime_premium", &Self::include_overtime_premium),
               field("lines", &Self::lines),
               field("total_reportable", &Self::total_reportable, money),
               field("total_premium", &Self::total_premium, money));

}  // namespace qv::models
