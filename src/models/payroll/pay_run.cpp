/*
 * Builds the readable name of a pay run and maps the records around pay runs to JSON. The name is
 * put together from the pay date and the off-cycle flag alone, while the tables cover what
 * commands take in and the rows they give back.
 */
#include "models/payroll/pay_run.hpp"

#include "json/record.hpp"
#include "util/dates.hpp"

namespace qv::models {

// For 2026-12-31 with `off_cycle` set, the result is "off-cycle pay run of Dec 31, 2026". Two runs
// of the same kind paid on one day get the same name, so it cannot serve as a key.
std::string pay_run_name(std::string_view pay_date, bool off_cycle) {
    return std::string(off_cycle ? "off-cycle pay run of " : "pay run of ") + dates::display_date(pay_date);
}

QV_JSON_RECORD(PayRunSummary, field("id", &Self::id), field("pay_run_number", &Self::pay_run_number),
               field("pay_period_start", &Self::pay_period_start), field("pay_period_end", &Self::pay_period_end),
               field("pay_date", &Self::pay_date), field("status", &Self::status),
               field("total_gross_pay", &Self::total_gross_pay, money),
               field("total_net_pay", &Self::total_net_pay, money),
               field("employee_count", &Self::employee_count));

// `status` is read as free text rather than as PayRunStatus, so an unknown word is not refused by
// this table.
QV_JSON_RECORD(PayRunFilter, field("status", &Self::status), field("date_from", &Self::date_from),
               field("date_to", &Self::date_to), field("page", &Self::page), field("per_page", &Self::per_page));

// Absent `employee_ids` and an empty list are different values; absence is what stands for every
// active employee.
QV_JSON_RECORD(CreatePayRunArgs, field("pay_period_start", &Self::pay_period_start),
               field("pay_period_end", &Self::pay_period_end), field("pay_date", &Self::pay_date),
               field("employee_ids", &Self::employee_ids), field("off_cycle", &Self::off_cycle, defaulted));

QV_JSON_RECORD(PayRunIdArgs, field("pay_run_id", &Self::pay_run_id));

// Parts rounded one by one need not add up to a total rounded once: 1.004 and 1.004 give 1.00 +
// 1.00, but their sum gives 2.01.
QV_JSON_RECORD(HoursSplit, field("regular", &Self::regular), field("overtime", &Self::overtime),
               field("double_time", &Self::double_time));

QV_JSON_RECORD(TrackedHours, field("employee_id", &Self::employee_id), field("rule", &Self::rule),
               field("days_worked", &Self::days_worked, count), field("total_hours", &Self::total_hours),
               field("split", &Self::split));

QV_JSON_RECORD(ColumnsArgs, field("hidden", &Self::hidden));

QV_JSON_RECORD(VoidedPaycheck, field("employee_id", &Self::employee_id),
               field("employee_name", &Self::employee_name), field("gross_pay", &Self::gross_pay, money),
               field("net_pay", &Self::net_pay, money), field("check_number", &Self::check_number),
               field("voided_at", &Self::voided_at), field("void_reason", &Self::void_reason));

QV_JSON_RECORD(PaycheckReissue, field("payroll_item_id", &Self::payroll_item_id),
               field("employee_id", &Self::employee_id), field("old_check_number", &Self::old_check_number),
               field("new_check_number", &Self::new_check_number), field("reissued_on", &Self::reissued_on),
               field("reason", &Self::reason));

}  // namespace qv::models
